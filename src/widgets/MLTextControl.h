#pragma once

#include "kit/Messenger.h"
#include "widgets/CTextView.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The chat input: Enter sends (the window is told with the control's message code and reads
// the text itself), Shift with Enter starts a new line, Up and Down walk the lines sent
// before, Tab completes a nick from the user list, and a user dropped on it inserts the nick.
class MLTextControl : public CTextView {
    Q_OBJECT
public:
    // The nicks to complete from, in list order.
    using NickSource = std::function<QStringList()>;

    // messageCode: posted to window on Enter ('CHIC' in the main window).
    MLTextControl(uint32_t messageCode, kit::Messenger window, QWidget* parent = nullptr);

    void SetNickSource(NickSource source) { m_nicks = std::move(source); }
    // Makes the control as tall as its text, from one line up to `lines`, then it scrolls.
    void SetGrowsToLines(int lines);
    uint32_t MessageCode() const { return m_code; }

    // Appends a line and points past it, so the next Up shows it.
    void AddHistory(const QString& line);
    // The entry at index, or nothing when out of range.
    std::optional<QString> HistoryAt(int index) const;
    void EmptyHistory();
    int HistoryPosition() const { return m_position; }
    // The one nick that starts with word (case-sensitive), or nothing when none or several do
    // or the word is empty.
    std::optional<QString> FindNick(const QString& word) const;
    // A message with a string "nick" inserts it at the text position under viewportPos.
    bool WhenDropped(const kit::Message& message, const QPoint& viewportPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowLine(const QString& line);
    void LeaveBrowsing();
    void Send();
    bool Complete();
    void FitHeight();

    uint32_t m_code;
    kit::Messenger m_window;
    NickSource m_nicks;
    int m_position = 0;
    std::vector<QString> m_history;
    bool m_browsing = false;
    QString m_saved;
    int m_growLines = 0;  // 0: the layout decides the height
};
