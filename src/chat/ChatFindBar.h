#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTextEdit;
class QTimer;
class QToolButton;

// The find bar of a chat: it takes the top of the chat's log, marks every match of
// what is typed in what the log shows, and lists below itself the lines of the chat history on
// disk that match, newest first. Enter goes to the next older match (the newest first), on
// into the history list once the log has no older one; Shift+Enter goes back; Escape closes.
class ChatFindBar : public QWidget {
    Q_OBJECT
public:
    // The history's matching lines ("[date time] text"), newest first, at most `limit`.
    using HistorySearch =
        std::function<std::vector<std::string>(const QString& needle, size_t limit)>;
    static constexpr size_t kMostHistoryLines = 200;

    explicit ChatFindBar(QTextEdit& log);

    void SetHistorySearch(HistorySearch search) { m_historySearch = std::move(search); }
    // Shows the bar with the field focused and its text selected, and searches again.
    void Open();
    void Close();

    void FindOlder();
    void FindNewer();

    // What the bar found: matches in the log (document order) and the one gone to (-1: none,
    // or one of the history's), and the history's lines.
    int MatchCount() const { return int(m_matches.size()); }
    int CurrentMatch() const { return m_current; }
    QString CurrentText() const;
    QListWidget* HistoryList() const { return m_history; }
    QLineEdit* Field() const { return m_field; }
    QLabel* Status() const { return m_status; }

    // Keeps the bar across the log's top when the log changes size.
    void Place();

Q_SIGNALS:
    // The room the bar takes at the top of the log (0 once it closes), for the log to leave
    // free so that no line hides under the bar.
    void TopChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Search();
    void SearchHistory(const QString& needle);
    void Mark();
    void ShowStatus();
    // Goes to match `index` of the log, or history line `row` when index is past the log's.
    void GoTo(int index);

    QTextEdit& m_log;
    QLineEdit* m_field = nullptr;
    QToolButton* m_older = nullptr;
    QToolButton* m_newer = nullptr;
    QLabel* m_status = nullptr;
    QListWidget* m_history = nullptr;
    QTimer* m_again = nullptr;  // searches again a moment after the log or the field changed
    HistorySearch m_historySearch;
    QList<QTextCursor> m_matches;
    int m_current = -1;
    int m_historyRow = -1;
};
