#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"
#include "news/NewsContext.h"

#include <QMainWindow>

#include <memory>
#include <string>

class HNewsCaption;
class MessageBridge;
class NewsToolBar;
class URLTextView;

// The flat news window: the server's news text, newest post first, a button to write a post
// and one (or F5) to fetch the text again. Posts announced while it is open go on top.
class HNewsWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HNewsWindow(NewsContext context, QWidget* parent = nullptr);
    ~HNewsWindow() override;

    kit::Messenger Messenger() const;
    void MessageReceived(const kit::Message& message);
    void UpdateRights();

    // Both take the server's text (wire encoding).
    void SetNews(const std::string& text);
    void AddPosted(const std::string& text);
    // Asks the server for the news text again.
    void Refresh();

    URLTextView* TextView() const { return m_text; }
    HNewsCaption* Caption() const { return m_caption; }
    NewsToolBar* ToolBar() const { return m_toolBar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyFont();
    void OpenPostDialog();

    NewsContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    NewsToolBar* m_toolBar = nullptr;
    URLTextView* m_text = nullptr;
    HNewsCaption* m_caption = nullptr;
    bool m_closed = false;
};
