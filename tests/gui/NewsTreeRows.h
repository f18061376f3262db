#pragma once

// What the news lists show, for comparing with what a test expects.

#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace newstest {

// The column 0 text of every row in display order, children indented by two spaces per level.
inline QStringList Rows(const QTreeWidget& tree)
{
    QStringList rows;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        rows << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return rows;
}

// The first row, at any depth, whose column 0 text is text; null when there is none.
inline QTreeWidgetItem* RowNamed(const QTreeWidget& tree, const QString& text)
{
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace newstest
