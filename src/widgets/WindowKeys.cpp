#include "widgets/WindowKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

void AddCloseKeys(QWidget& window, std::function<bool()> escapeAllowed)
{
    QWidget* w = &window;
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), w);
    closeKey->setContext(Qt::WindowShortcut);
    QObject::connect(closeKey, &QShortcut::activated, w, [w] { w->close(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, w, [w, allowed = std::move(escapeAllowed)] {
        if (!allowed || allowed()) w->close();
    });
}

}  // namespace WindowKeys
