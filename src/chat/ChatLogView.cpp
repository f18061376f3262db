#include "chat/ChatLogView.h"

#include "chat/ChatFindBar.h"
#include "engine/PrivateChatMessages.h"
#include "kit/FourCC.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <random>
#include <utility>

namespace {

bool StartsLink(const std::string& text, size_t pos)
{
    const std::string_view rest = std::string_view(text).substr(pos);
    return rest.starts_with("http://") || rest.starts_with("file://") || rest.starts_with("ftp://");
}

// A style boundary never splits a UTF-8 sequence: it moves back to the character's first byte.
size_t CharStart(const std::string& text, size_t pos)
{
    for (int i = 0; i < 3 && pos > 0 && pos < text.size() && (uint8_t(text[pos]) & 0xC0) == 0x80;
         ++i)
        --pos;
    return pos;
}

bool HasNick(const kit::Message& message)
{
    std::string nick;
    return message.FindString("nick", &nick);
}

}  // namespace

ChatLogView::ChatLogView(const HPrefs& prefs, kit::Messenger application, QWidget* parent)
    : URLTextView(parent),
      m_prefs(prefs),
      m_application(std::move(application)),
      m_nextTurn(new QTimer(this))
{
    setAcceptDrops(true);
    // Nothing here is edited by hand: an undo history would only keep every line ever shown,
    // the cut ones too.
    document()->setUndoRedoEnabled(false);
    m_nextTurn->setSingleShot(true);
    m_nextTurn->setInterval(0);
    connect(m_nextTurn, &QTimer::timeout, this, [this] {
        m_linesThisTurn = 0;
        InsertSlice();
    });
    // Ctrl+F is the Files window's key; the chat's find sits beside it.
    m_findAction = new QAction(tr("&Find in Chat…"), this);
    m_findAction->setObjectName(QStringLiteral("findinchat"));
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_findAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_findAction, &QAction::triggered, this, &ChatLogView::OpenFind);
    addAction(m_findAction);
}

void ChatLogView::SetHistorySearch(
    std::function<std::vector<std::string>(const QString&, size_t)> history)
{
    m_historySearch = std::move(history);
    if (m_findBar) m_findBar->SetHistorySearch(m_historySearch);
}

void ChatLogView::OpenFind()
{
    if (!m_findBar) {
        m_findBar = new ChatFindBar(*this);
        m_findBar->SetHistorySearch(m_historySearch);
        connect(m_findBar, &ChatFindBar::TopChanged, this,
                [this](int height) { setViewportMargins(0, height, 0, 0); });
    }
    m_findBar->Open();
}

void ChatLogView::resizeEvent(QResizeEvent* event)
{
    URLTextView::resizeEvent(event);
    if (m_findBar && m_findBar->isVisible()) m_findBar->Place();
}

void ChatLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->addSeparator();
    menu->addAction(m_findAction);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ChatLogView::InsertText(const std::string& text, const std::vector<TextRun>& runs)
{
    if (text.empty()) return;
    DropOldestLines();

    // Link ranges in bytes, found as the bytes arrive.
    std::vector<std::pair<size_t, size_t>> links;
    bool inLink = false;
    size_t start = 0;
    for (size_t i = kFirstLinkByte; i < text.size(); ++i) {
        if (inLink) {
            if (URLTextView::IsLinkChar(uint8_t(text[i]))) continue;
            links.emplace_back(start, i);
            inLink = false;
        }
        if (StartsLink(text, i)) {
            inLink = true;
            start = i;
        }
    }
    if (inLink) links.emplace_back(start, text.size());

    std::vector<size_t> cuts{0, text.size()};
    for (const TextRun& run : runs)
        if (run.offset < text.size()) cuts.push_back(CharStart(text, run.offset));
    for (const auto& [from, to] : links) {
        cuts.push_back(from);
        cuts.push_back(to);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    const int32_t rgb = m_prefs.GetInt32("url_color");
    const QColor linkColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const QTextCharFormat endFormat = cursor.charFormat();
    // One edit for the line's pieces: the document lays the line out once, not once a piece.
    cursor.beginEditBlock();
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const size_t from = cuts[i];
        QTextCharFormat format = endFormat;
        size_t bestOffset = 0;
        bool haveRun = false;
        for (const TextRun& run : runs) {
            const size_t at = CharStart(text, run.offset);
            if (at <= from && (!haveRun || at >= bestOffset)) {
                format = run.format;
                bestOffset = at;
                haveRun = true;
            }
        }
        const bool linked = std::any_of(links.begin(), links.end(), [&](const auto& link) {
            return from >= link.first && from < link.second;
        });
        if (linked) format.setForeground(linkColour);
        cursor.insertText(QString::fromUtf8(text.data() + from, qsizetype(cuts[i + 1] - from)),
                          format);
    }
    cursor.endEditBlock();
}

void ChatLogView::DropOldestLines(size_t coming)
{
    // Read each time: the preferences may change it.
    const int limit = m_prefs.GetInt32("chat_scrollback_lines");
    if (limit <= 0) return;
    // Cut a tenth of the limit at once: every cut at the top moves every paragraph below it,
    // which a cut per line would do for every line of a flood.
    const int blocks = document()->blockCount();
    const int after = blocks + int(std::min<size_t>(coming, size_t(limit)));
    if (after < limit + limit / 10) return;
    QTextCursor cut(document());
    cut.movePosition(QTextCursor::Start);
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor,
                     std::min(blocks - 1, after - limit + 1));
    cut.removeSelectedText();
}

void ChatLogView::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool ChatLogView::WhenDropped(const kit::Message& message)
{
    std::string nick;
    if (!m_greets || !message.FindString("nick", &nick)) return false;

    static constexpr const char* kGreetings[] = {"Hi", "Howdy", "Hello", "Hey"};
    std::minstd_rand random(uint32_t(std::time(nullptr) / 2));
    uint32_t pick = 0;
    do {
        pick = random();
    } while ((pick & 0xFF) > 3);

    std::string text = std::string(kGreetings[pick & 0xFF]) + " " + nick + ".";
    if (m_pcref != 0) {
        // A room's line goes in UTF-8: the engine writes it in the server's encoding.
        m_application.SendMessage(
            kit::Message::Of(kit::FourCC("PCSM"), hl::PrivateChatSend{m_pcref, std::move(text)}));
        return true;
    }
    // The public chat goes out as typed: the engine converts it.
    kit::Message chat(kit::FourCC("CHIC"));
    chat.AddString("text", text);
    m_application.SendMessage(std::move(chat));
    return true;
}

void ChatLogView::dragEnterEvent(QDragEnterEvent* event)
{
    kit::Message message;
    if (m_greets && HUserList::MessageFromMime(event->mimeData(), &message) && HasNick(message)) {
        event->acceptProposedAction();
        return;
    }
    URLTextView::dragEnterEvent(event);
}

void ChatLogView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_greets && event->mimeData()->hasFormat(QLatin1String(HUserList::kMessageMimeType))) {
        event->acceptProposedAction();
        return;
    }
    URLTextView::dragMoveEvent(event);
}

void ChatLogView::dropEvent(QDropEvent* event)
{
    kit::Message message;
    if (HUserList::MessageFromMime(event->mimeData(), &message) && WhenDropped(message)) {
        event->acceptProposedAction();
        return;
    }
    URLTextView::dropEvent(event);
}

std::vector<std::string> ChatLogView::SplitChatLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t next = text.find('\n', start + 1);
        if (next == std::string::npos) next = text.size();
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

void ChatLogView::InsertChatLine(const std::string& line, const QColor& nickColor,
                                 const QColor& textColor, const std::string& stampText)
{
    // Every line of a burst shares the same two formats: one each would hold a copy of the
    // font and colours for every line waiting its turn.
    const QFont font = document()->defaultFont();
    if (m_lineFormats.textColor != textColor || m_lineFormats.nickColor != nickColor ||
        m_lineFormats.text.font() != font || !m_lineFormats.made) {
        m_lineFormats.made = true;
        m_lineFormats.textColor = textColor;
        m_lineFormats.nickColor = nickColor;
        m_lineFormats.text = QTextCharFormat();
        m_lineFormats.text.setFont(font);
        m_lineFormats.text.setForeground(textColor);
        m_lineFormats.nick = m_lineFormats.text;
        m_lineFormats.nick.setForeground(nickColor);
    }
    const QTextCharFormat& textFormat = m_lineFormats.text;
    std::vector<TextRun> runs;
    // Some servers leave out the break a chat line begins with; appended to the paragraph
    // before, an endless paragraph would be laid out again on every line.
    std::string shown = line.starts_with('\n') ? line : "\n" + line;
    if (shown.size() > 14 && shown[14] == ':') {
        size_t textStart = 15;
        if (!stampText.empty()) {
            shown.insert(1, stampText);
            textStart = 23;
        }
        runs.push_back({0, m_lineFormats.nick});
        if (textStart < shown.size()) runs.push_back({textStart, textFormat});
    } else {
        runs.push_back({0, textFormat});
    }
    if (m_pending.empty() && m_linesThisTurn < kLinesAtOnce) {
        InsertText(shown, runs);
        ScrollToEnd();
    } else {
        m_pending.push_back({std::move(shown), std::move(runs)});
        // Lines the scroll-back would cut before they are seen are never laid out.
        const int limit = m_prefs.GetInt32("chat_scrollback_lines");
        if (limit > 0 && m_pending.size() > size_t(limit)) {
            m_pending.pop_front();
            m_pendingFillsLog = true;
        } else if (limit <= 0 && m_pending.size() > kMostWaitingLines) {
            // A scroll-back that keeps everything still holds no more lines waiting than
            // this: a flood that comes faster than the log takes it costs no more.
            m_pending.pop_front();
        }
    }
    ++m_linesThisTurn;
    if (!m_nextTurn->isActive()) m_nextTurn->start();
}

void ChatLogView::InsertSlice()
{
    if (m_pending.empty()) return;
    // The document lays the slice out when its edit ends, which costs several times the
    // insertion itself: how many lines fit a slice comes from what the last ones cost, their
    // layout included.
    const size_t most =
        std::clamp(size_t(double(kSliceMilliseconds) * 1e6 / std::max(m_nanosecondsPerLine, 1.0)),
                   kLinesAtOnce, kLinesPerSlice);
    // What waits fills the scroll-back by itself: what is shown now would all be cut.
    const bool replaceAll =
        std::exchange(m_pendingFillsLog, false) &&
        m_pending.size() >= size_t(std::max(1, m_prefs.GetInt32("chat_scrollback_lines")));
    // The cut is an edit of its own, before the slice's: in the same edit it would make the
    // change run from the top to the end, and the whole log would be laid out again (over
    // 100 ms for the default scroll-back) where only the new lines need it.
    if (!replaceAll) DropOldestLines(std::min(m_pending.size(), most));
    QElapsedTimer slice;
    slice.start();
    QTextCursor edit(document());
    // One edit for the whole slice: the document lays it out and the view updates once.
    edit.beginEditBlock();
    if (replaceAll) {
        edit.select(QTextCursor::Document);
        edit.removeSelectedText();
    }
    size_t done = 0;
    while (!m_pending.empty() && done < most) {
        InsertText(m_pending.front().text, m_pending.front().runs);
        m_pending.pop_front();
        // The clock is read now and then: it costs more than a short line.
        if (++done % 64 == 0 && slice.elapsed() >= kSliceMilliseconds) break;
    }
    edit.endEditBlock();
    ScrollToEnd();
    // A few lines say little of what a line costs (a turn's first lines go in one by one).
    if (done >= kLinesAtOnce) m_nanosecondsPerLine = double(slice.nsecsElapsed()) / double(done);
    if (!m_pending.empty()) m_nextTurn->start();
}

void ChatLogView::Clear()
{
    m_pending.clear();
    m_pendingFillsLog = false;
    clear();
}
