#include "chat/ChatHistory.h"

#include "chat/ChatLogView.h"

#include <QTextDocument>

void ChatHistory::Show(ChatLogView& log, const std::vector<std::string>& lines, const QString& mark,
                       const QColor& text, const QColor& back, bool markAlone)
{
    if (lines.empty() && !markAlone) return;
    QTextCharFormat dim;
    dim.setFont(log.document()->defaultFont());
    dim.setForeground(Dimmed(text, back));
    std::string block;
    // Chat lines begin with their own line feed, so the history ends without one.
    for (const std::string& line : lines) {
        if (!block.empty() || !log.document()->isEmpty()) block += '\n';
        block += line;
    }
    block += '\n';
    const size_t markAt = block.size();
    block += mark.toStdString();
    QTextCharFormat marked = dim;
    marked.setFontItalic(true);
    log.InsertText(block, {{0, dim}, {markAt, marked}});
    log.ScrollToEnd();
}

QColor ChatHistory::Dimmed(const QColor& text, const QColor& back)
{
    return QColor((text.red() + back.red()) / 2, (text.green() + back.green()) / 2,
                  (text.blue() + back.blue()) / 2);
}
