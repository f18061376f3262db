#include "widgets/CTextView.h"

#include <QEvent>
#include <QFocusEvent>
#include <QIODevice>
#include <QTextDocument>

CTextView::CTextView(QWidget* parent) : QTextEdit(parent)
{
    ResetTextRect();
    connect(document(), &QTextDocument::contentsChange, this, &CTextView::OnContentsChange);
}

void CTextView::ResetTextRect()
{
    document()->setDocumentMargin(kInset);
}

void CTextView::SetText(const QString& text)
{
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void CTextView::SetText(const char* text, qsizetype length)
{
    SetText(text ? QString::fromUtf8(text, length) : QString());
}

bool CTextView::SetText(QIODevice& file, qint64 offset, qint64 length)
{
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) return false;
    if (offset < 0 || !file.seek(offset)) return false;
    const QByteArray bytes = length < 0 ? file.readAll() : file.read(length);
    if (length > 0 && bytes.isEmpty()) return false;
    SetText(QString::fromUtf8(bytes));
    return true;
}

void CTextView::OnContentsChange(int, int removed, int added)
{
    // Deleting text is a change too: a view edited only by deletions must still be stored.
    if (!m_settingText && (removed > 0 || added > 0)) Modified();
}

void CTextView::FlushChange()
{
    if (!m_modified) return;
    StoreChange();
    m_modified = false;
}

void CTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    FlushChange();
}

void CTextView::hideEvent(QHideEvent* event)
{
    // A closing window hides its views first; that is the last moment to store a change.
    FlushChange();
    QTextEdit::hideEvent(event);
}

void CTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    ResetTextRect();
}

bool CTextView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange) FlushChange();
    return QTextEdit::event(event);
}
