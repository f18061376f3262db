#include "widgets/MLTextControl.h"

#include "widgets/HUserList.h"

#include <QAbstractTextDocumentLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

bool IsModifierKey(int key)
{
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

}  // namespace

MLTextControl::MLTextControl(uint32_t messageCode, kit::Messenger window, QWidget* parent)
    : CTextView(parent), m_code(messageCode), m_window(std::move(window))
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptDrops(true);
}

void MLTextControl::AddHistory(const QString& line)
{
    m_history.push_back(line);
    m_position = int(m_history.size());
}

std::optional<QString> MLTextControl::HistoryAt(int index) const
{
    if (index < 0 || size_t(index) >= m_history.size()) return std::nullopt;
    return m_history[size_t(index)];
}

void MLTextControl::EmptyHistory()
{
    m_history.clear();
    m_position = 0;
    LeaveBrowsing();
}

std::optional<QString> MLTextControl::FindNick(const QString& word) const
{
    if (word.isEmpty() || !m_nicks) return std::nullopt;
    std::optional<QString> found;
    for (const QString& nick : m_nicks()) {
        if (!nick.startsWith(word, Qt::CaseSensitive)) continue;
        if (found) return std::nullopt;  // ambiguous
        found = nick;
    }
    return found;
}

bool MLTextControl::WhenDropped(const kit::Message& message, const QPoint& viewportPos)
{
    std::string nick;
    if (!message.FindString("nick", &nick)) return false;
    QTextCursor cursor = cursorForPosition(viewportPos);
    cursor.insertText(QString::fromUtf8(nick.data(), qsizetype(nick.size())));
    setTextCursor(cursor);
    return true;
}

void MLTextControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (IsModifierKey(key)) {
        CTextView::keyPressEvent(event);
        return;
    }

    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;

    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::ShiftModifier) {
                LeaveBrowsing();
                textCursor().insertText(QStringLiteral("\n"));
                ensureCursorVisible();
            } else if (!toPlainText().isEmpty()) {
                Send();
            }
            event->accept();
            return;
        case Qt::Key_Up:
            if (!m_browsing) {
                m_saved = toPlainText();
                m_browsing = true;
            }
            if (m_position > 0 && size_t(m_position) <= m_history.size()) {
                --m_position;
                ShowLine(m_history[size_t(m_position)]);
            }
            event->accept();
            return;
        case Qt::Key_Down:
            if (!m_history.empty() && size_t(m_position) == m_history.size() - 1) {
                ShowLine(m_saved);
                m_position = int(m_history.size());
            } else if (size_t(m_position) + 1 < m_history.size()) {
                ++m_position;
                ShowLine(m_history[size_t(m_position)]);
            }
            event->accept();
            return;
        case Qt::Key_Tab:
            if (mods == Qt::NoModifier && !toPlainText().isEmpty() && textCursor().position() > 0) {
                Complete();
                event->accept();
                return;
            }
            // Nothing to complete: Tab goes on to the next control, as in any field (the text
            // edit's own focusNextPrevChild keeps the focus in an editable text).
            if (mods == Qt::NoModifier) {
                QWidget::focusNextPrevChild(true);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Backtab:
            QWidget::focusNextPrevChild(false);
            event->accept();
            return;
        default:
            break;
    }
    LeaveBrowsing();
    CTextView::keyPressEvent(event);
}

void MLTextControl::SetGrowsToLines(int lines)
{
    m_growLines = std::max(lines, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { FitHeight(); });
    FitHeight();
}

void MLTextControl::FitHeight()
{
    if (m_growLines == 0) return;
    const int line = fontMetrics().lineSpacing();
    const int frame = 2 * frameWidth() + int(2 * document()->documentMargin());
    const int wanted = int(std::ceil(document()->size().height())) + 2 * frameWidth();
    const int height = std::clamp(wanted, line + frame, m_growLines * line + frame);
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

void MLTextControl::Send()
{
    // Taken before posting: the window may clear the text as soon as it hears of it.
    const QString line = toPlainText();
    m_window.SendMessage(kit::Message(m_code));
    AddHistory(line);
    LeaveBrowsing();
}

bool MLTextControl::Complete()
{
    QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const int caret = cursor.position();
    const int space = int(text.lastIndexOf(QLatin1Char(' '), caret - 1));
    const QString word = text.mid(space + 1, caret - space - 1);
    const std::optional<QString> nick = FindNick(word);
    if (!nick) return false;
    cursor.clearSelection();
    cursor.insertText(nick->mid(word.size()));
    setTextCursor(cursor);
    LeaveBrowsing();
    return true;
}

void MLTextControl::ShowLine(const QString& line)
{
    SetText(line);
    moveCursor(QTextCursor::End);
}

void MLTextControl::LeaveBrowsing()
{
    m_browsing = false;
    m_saved.clear();
}

void MLTextControl::dragEnterEvent(QDragEnterEvent* event)
{
    kit::Message message;
    if (HUserList::MessageFromMime(event->mimeData(), &message) && message.HasField("nick")) {
        event->acceptProposedAction();
        return;
    }
    CTextView::dragEnterEvent(event);
}

void MLTextControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(HUserList::kMessageMimeType))) {
        event->acceptProposedAction();
        return;
    }
    CTextView::dragMoveEvent(event);
}

void MLTextControl::dropEvent(QDropEvent* event)
{
    kit::Message message;
    if (HUserList::MessageFromMime(event->mimeData(), &message) &&
        WhenDropped(message, event->position().toPoint())) {
        event->acceptProposedAction();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    CTextView::dropEvent(event);
}
