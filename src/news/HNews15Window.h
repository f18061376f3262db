#pragma once

#include "engine/NewsMessages.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "news/NewsContext.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HArticleList;
class HArticleView;
class HCategoryList;
class HNewsCaption;
class MessageBridge;
class NewsToolBar;
class QSplitter;

// The threaded news window: the tree of bundles and categories on the left, the article list
// of the selected category above the selected article on the right. Requests go to the
// application; creating and deleting go straight to the engine.
class HNews15Window : public QMainWindow {
    Q_OBJECT
public:
    explicit HNews15Window(NewsContext context, QWidget* parent = nullptr);
    ~HNews15Window() override;

    kit::Messenger Messenger() const;
    void MessageReceived(const kit::Message& message);
    // Enables the toolbar buttons by what the server lets the user do.
    void UpdateRights();

    HCategoryList* CategoryList() const { return m_categories; }
    HArticleList* ArticleList() const { return m_articles; }
    HArticleView* ArticleView() const { return m_view; }
    HNewsCaption* Caption() const { return m_caption; }
    NewsToolBar* ToolBar() const { return m_toolBar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void ReceiveFolder(const kit::Message& message);
    void ReceiveCategory(const kit::Message& message);
    void ReceiveArticle(const kit::Message& message);
    void RequestFailed(const kit::Message& message);
    void StopCaption(const QString& label = {});
    void Refresh();
    void Create(uint32_t engineCode);
    void PostArticle();
    void Reply();
    void Delete();
    // Asks "Would you like to delete it?" and sends request to the engine on "OK".
    void AskToDelete(kit::Message request);
    void OpenEditor(const hl::NewsPath& category, const QString& subject, uint16_t reply);

    // What Refresh had open, put back as the server's answers come in.
    struct Restore {
        std::vector<hl::NewsPath> bundles;
        hl::NewsPath selected;  // empty: none
        std::optional<uint16_t> article;
    };
    // The user's own post, selected when the list that holds it comes back.
    struct OwnPost {
        hl::NewsPath category;
        std::string subject;
        std::set<uint16_t> before;
    };
    void RestoreRows(uint32_t parent);
    void Posted(const kit::Message& message);
    void SelectAfterList(const hl::NewsPath& category);

    Restore m_restore;
    std::optional<OwnPost> m_ownPost;
    NewsContext m_context;
    std::unique_ptr<MessageBridge> m_bridge;
    NewsToolBar* m_toolBar = nullptr;
    QSplitter* m_outer = nullptr;
    QSplitter* m_inner = nullptr;
    HCategoryList* m_categories = nullptr;
    HArticleList* m_articles = nullptr;
    HArticleView* m_view = nullptr;
    HNewsCaption* m_caption = nullptr;
    QWidget* m_focusList = nullptr;  // the list Delete acts on
    bool m_closed = false;
};
