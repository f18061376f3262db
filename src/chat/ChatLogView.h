#pragma once

#include "kit/Messenger.h"
#include "widgets/URLTextView.h"

#include <QTextCharFormat>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ChatFindBar;
class QAction;
class QTimer;

class HPrefs;

// A chat log: lines are appended at its end, links in them are coloured with "url_color" as
// they arrive, and a user dropped on it from a user list is greeted in that chat. Every chat
// line is a paragraph of its own, whatever line breaks the server sent, and a burst of lines
// goes in a slice per turn of the event loop, so that a flood never stops the window from
// answering the keyboard and the mouse.
class ChatLogView : public URLTextView {
    Q_OBJECT
public:
    // Where a style starts, in bytes of the UTF-8 text being inserted; it lasts up to the next
    // run or the end of the text.
    struct TextRun {
        size_t offset = 0;
        QTextCharFormat format;
    };

    // Links start no earlier than this byte of an inserted text, so the speaker's part of a
    // chat line (its nick and colon) is never taken for a link.
    static constexpr size_t kFirstLinkByte = 14;
    // This many chat lines of a turn of the event loop go in at once; later ones wait and go
    // in together in the next turn, in order, as many as fit in about kSliceMilliseconds with
    // their layout (at least kLinesAtOnce, at most kLinesPerSlice).
    static constexpr size_t kLinesAtOnce = 20;
    static constexpr size_t kLinesPerSlice = 2000;
    static constexpr qint64 kSliceMilliseconds = 8;
    // Lines waiting for their turn when the scroll-back keeps everything; past it the oldest
    // waiting ones are dropped. Otherwise the scroll-back itself bounds them.
    static constexpr size_t kMostWaitingLines = 50000;

    // application: where the greeting goes ('CHIC', or 'PCSM' for a private chat).
    ChatLogView(const HPrefs& prefs, kit::Messenger application, QWidget* parent = nullptr);

    // 0 (the default) for the public chat, else the private chat this log belongs to.
    void SetPrivateChatReference(uint32_t pcref) { m_pcref = pcref; }
    uint32_t PrivateChatReference() const { return m_pcref; }
    // A log that belongs to no chat (a private conversation) greets nobody: its greeting
    // would otherwise go out as public chat.
    void SetGreetsDroppedUsers(bool greets) { m_greets = greets; }

    // Appends UTF-8 text at the end with the given styles (the format at the end of the log
    // where no run covers the start), then colours its links. The log keeps about
    // "chat_scrollback_lines" paragraphs (0: all): when a tenth more have come, the oldest
    // leave, down to one less than the limit, so the new text makes it whole.
    void InsertText(const std::string& text, const std::vector<TextRun>& runs = {});
    void ScrollToEnd();

    // Cuts received chat text into its lines: every line feed starts the next piece, so a
    // speaker's line keeps the break it begins with.
    static std::vector<std::string> SplitChatLines(const std::string& text);
    // Shows one chat line and scrolls to it: at once, or in a later turn of the event loop
    // while a burst is being taken in. A line that does not begin with a line feed gets one,
    // so it starts a paragraph of its own. A line whose byte 14 is ":" has a speaker: up to
    // byte 15 it takes nickColor (23 with stampText, which goes in after its first byte), the
    // rest textColor; any other line is textColor alone.
    void InsertChatLine(const std::string& line, const QColor& nickColor, const QColor& textColor,
                        const std::string& stampText = {});
    // Chat lines that wait for a later turn.
    size_t PendingLines() const { return m_pending.size(); }
    // Empties the log, with the lines that wait.
    void Clear();

    // A message carrying a string "nick" greets that user and returns true; anything else, or
    // any drop on a log that greets nobody, is left alone (false).
    bool WhenDropped(const kit::Message& message);

    // "Find in Chat…" (Ctrl+Shift+F from anywhere in the log's window, and in the log's menu)
    // opens the find bar over the log; history: where it looks in the chat kept on disk.
    QAction* FindAction() const { return m_findAction; }
    void SetHistorySearch(std::function<std::vector<std::string>(const QString&, size_t)> history);
    void OpenFind();
    // The find bar, once it has been opened.
    ChatFindBar* FindBar() const { return m_findBar; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Drops the oldest paragraphs when the scroll-back is full, or would be with `coming`
    // more lines.
    void DropOldestLines(size_t coming = 0);
    struct PendingLine {
        std::string text;
        std::vector<TextRun> runs;
    };
    // The next slice of waiting lines, scrolled to once.
    void InsertSlice();

    const HPrefs& m_prefs;
    kit::Messenger m_application;
    uint32_t m_pcref = 0;
    bool m_greets = true;
    std::deque<PendingLine> m_pending;
    bool m_pendingFillsLog = false;  // lines were left out of m_pending: the scroll-back is full
    size_t m_linesThisTurn = 0;
    struct LineFormats {
        QColor textColor, nickColor;
        QTextCharFormat text, nick;
        bool made = false;
    } m_lineFormats;
    // A slice's cost per line, its layout included; the first slice starts from a guess.
    double m_nanosecondsPerLine = 20000;
    QTimer* m_nextTurn = nullptr;  // fires once the event loop has had its turn
    QAction* m_findAction = nullptr;
    ChatFindBar* m_findBar = nullptr;
    std::function<std::vector<std::string>(const QString&, size_t)> m_historySearch;
};
