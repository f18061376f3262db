#include "dialogs/PassControl.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

constexpr size_t kFirstCapacity = 64;

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Keys that only move the caret or the selection.
bool IsNavigation(const QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

// What a key or a paste may add: control characters never become part of a password.
QString Printable(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) out += c;
    return out;
}

}  // namespace

PassControl::PassControl(QWidget* parent) : QLineEdit(parent)
{
    m_text.reserve(kFirstCapacity);
    setAcceptDrops(false);
    setDragEnabled(false);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                        Qt::ImhNoAutoUppercase);
}

PassControl::~PassControl()
{
    Wipe();
}

void PassControl::Wipe()
{
    std::fill(m_text.begin(), m_text.end(), '\0');
    m_text.clear();
}

int PassControl::CountChars(std::string_view text)
{
    return int(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

void PassControl::SetText(std::string_view text)
{
    Wipe();
    PushChar(text);
    setText(QString(CountChars(m_text), QLatin1Char(kMask)));
}

void PassControl::PushChar(std::string_view bytes)
{
    // Grow by doubling into a fresh buffer and clear the old one, so no stale copy of the
    // password is left behind in freed memory.
    if (m_text.size() + bytes.size() + 1 > m_text.capacity()) {
        size_t capacity = std::max(m_text.capacity(), kFirstCapacity);
        while (m_text.size() + bytes.size() + 1 > capacity) capacity *= 2;
        std::string grown;
        grown.reserve(capacity);
        grown = m_text;
        Wipe();
        m_text.swap(grown);
    }
    m_text.append(bytes);
}

void PassControl::PopChar()
{
    while (!m_text.empty() && IsContinuation(m_text.back())) {
        m_text.back() = '\0';
        m_text.pop_back();
    }
    if (!m_text.empty()) {
        m_text.back() = '\0';
        m_text.pop_back();
    }
}

size_t PassControl::ByteOffset(int index) const
{
    size_t offset = 0;
    for (int seen = 0; offset < m_text.size(); ++offset) {
        if (IsContinuation(m_text[offset])) continue;
        if (seen++ == index) return offset;
    }
    return m_text.size();
}

void PassControl::Edit(int start, int removed, const QString& inserted)
{
    const size_t from = ByteOffset(start);
    const size_t to = ByteOffset(start + removed);
    const QByteArray bytes = inserted.toUtf8();
    // Built in a buffer of its own; the old one is cleared so no stale copy is left behind.
    std::string edited;
    edited.reserve(std::max(m_text.capacity(), m_text.size() + size_t(bytes.size()) + 1));
    edited.append(m_text, 0, from);
    edited.append(bytes.constData(), size_t(bytes.size()));
    edited.append(m_text, to);
    Wipe();
    m_text.swap(edited);
    const int count = CountChars(m_text);
    setText(QString(count, QLatin1Char(kMask)));
    setCursorPosition(std::clamp(start + CountChars(bytes.toStdString()), 0, count));
}

void PassControl::Insert(const QString& text)
{
    const QString printable = Printable(text);
    if (hasSelectedText())
        Edit(selectionStart(), selectionLength(), printable);
    else if (!printable.isEmpty())
        Edit(cursorPosition(), 0, printable);
}

void PassControl::Backspace()
{
    if (hasSelectedText())
        Edit(selectionStart(), selectionLength(), {});
    else if (cursorPosition() > 0)
        Edit(cursorPosition() - 1, 1, {});
}

void PassControl::Delete()
{
    if (hasSelectedText())
        Edit(selectionStart(), selectionLength(), {});
    else if (cursorPosition() < CountChars(m_text))
        Edit(cursorPosition(), 1, {});
}

void PassControl::Paste()
{
    Insert(QApplication::clipboard()->text());
}

void PassControl::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        // The masks are not worth a place on the clipboard; cutting only deletes.
        if (hasSelectedText()) Backspace();
        return;
    }
    if (IsNavigation(event) || event->matches(QKeySequence::SelectAll) ||
        event->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Other command keys (undo, word deletion ...) would change the masks behind the real
    // text's back; they go on to the window instead.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            Backspace();
            return;
        case Qt::Key_Delete:
            Delete();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The window's default button acts on it (Enter connects).
            event->ignore();
            return;
        default:
            break;
    }
    const QString text = Printable(event->text());
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    Insert(text);
}

void PassControl::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed is never shown; only committed text counts.
    if (!event->commitString().isEmpty()) Insert(event->commitString());
    event->accept();
}

void PassControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button would paste the selection straight into the masks.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void PassControl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* paste = menu.addAction(tr("&Paste"), this, &PassControl::Paste);
    paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addAction(tr("Select &All"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    menu.exec(event->globalPos());
}
