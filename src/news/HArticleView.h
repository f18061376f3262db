#pragma once

#include <QWidget>

#include <string>

class HPrefs;
class QLabel;
class URLTextView;

// One article: subject, sender and date beside their labels, the text below. Everything the
// server sent is shown as plain text.
class HArticleView : public QWidget {
    Q_OBJECT
public:
    explicit HArticleView(const HPrefs& prefs, QWidget* parent = nullptr);

    // Each takes the server's text (wire encoding) and converts it.
    void SetSubject(const std::string& subject);
    void SetSender(const std::string& sender);
    // Already text in the local time, shown as it is.
    void SetDate(const std::string& date);
    void SetArticle(const std::string& text);
    void ResetAll();

    QString Subject() const;
    QString Sender() const;
    QString Date() const;
    QString Article() const;
    URLTextView* TextView() const { return m_text; }

private:
    const HPrefs& m_prefs;
    QLabel* m_subject = nullptr;
    QLabel* m_sender = nullptr;
    QLabel* m_date = nullptr;
    URLTextView* m_text = nullptr;
};
