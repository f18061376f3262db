#include "widgets/URLTextView.h"

#include "widgets/ShowURL.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

URLTextView::URLTextView(QWidget* parent) : CTextView(parent), m_opener(&ShowURL) {}

void URLTextView::SetOpener(Opener opener)
{
    m_opener = opener ? std::move(opener) : Opener(&ShowURL);
}

bool URLTextView::IsLinkChar(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '%':
        case '&':
        case '+':
        case '-':
        case '.':
        case '/':
        case ':':
        case '=':
        case '?':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

int URLTextView::LinkPrefixLength(QStringView text, qsizetype pos)
{
    const QStringView rest = text.mid(pos);
    if (rest.startsWith(u"http://")) return 7;
    if (rest.startsWith(u"file://")) return 7;
    if (rest.startsWith(u"ftp://")) return 6;
    return 0;
}

std::vector<URLTextView::LinkRange> URLTextView::FindLinks(QStringView line)
{
    std::vector<LinkRange> links;
    const qsizetype n = line.size();
    qsizetype pos = 0;
    while (pos < n) {
        const int prefix = LinkPrefixLength(line, pos);
        if (prefix == 0) {
            ++pos;
            continue;
        }
        qsizetype end = pos + prefix;
        while (end < n && IsLinkChar(line[end].unicode())) ++end;
        if (end == n) {
            const char16_t last = line[n - 1].unicode();
            const bool keeps = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') ||
                               (last >= '0' && last <= '9') || last == '/';
            if (!keeps) --end;
        }
        // A bare "http://" names nothing to open.
        if (end > pos + prefix) links.push_back({int(pos), int(end)});
        pos = std::max(end, pos + 1);
    }
    return links;
}

void URLTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OpenLinkAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    CTextView::mousePressEvent(event);
}

bool URLTextView::OpenLinkAt(const QPoint& viewportPos)
{
    const QPointF docPos = QPointF(viewportPos) +
                           QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock block = cursorForPosition(viewportPos).block();
    if (!block.isValid() || !block.layout()) return false;
    const QTextLayout* layout = block.layout();
    const QPointF local = docPos - layout->position();

    // The character under the pointer, not the nearest caret position: a click on the right
    // half of a link's first character must not open it.
    int under = -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF r = line.rect();
        if (local.y() < r.top() || local.y() >= r.bottom()) continue;
        if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth()) break;
        under = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        break;
    }
    if (under < 0) return false;

    const QString text = block.text();
    for (const LinkRange& link : FindLinks(text)) {
        if (under <= link.start || under >= link.end) continue;
        QTextCursor selection(document());
        selection.setPosition(block.position() + link.start);
        selection.setPosition(block.position() + link.end, QTextCursor::KeepAnchor);
        setTextCursor(selection);
        viewport()->update();
        QString url = text.mid(link.start, link.end - link.start);
        url.remove(QLatin1Char('\n'));
        url.remove(QChar::LineSeparator);
        m_opener(url);
        return true;
    }
    return false;
}
