#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <string>
#include <vector>

class ChatLogView;

// Lines kept from earlier sessions, shown dimmed at the top of a chat that opens, with a line
// that marks where the new chat begins.
class ChatHistory {
    Q_DECLARE_TR_FUNCTIONS(ChatHistory)

public:
    static QString HistoryMark() { return tr("\u2014 history \u2014"); }
    static QString ReconnectedMark() { return tr("\u2014 reconnected \u2014"); }

    // Nothing when there are no lines, unless markAlone. text and back are the log's colours;
    // the lines take a colour half way between them.
    static void Show(ChatLogView& log, const std::vector<std::string>& lines, const QString& mark,
                     const QColor& text, const QColor& back, bool markAlone = false);
    static QColor Dimmed(const QColor& text, const QColor& back);
};
