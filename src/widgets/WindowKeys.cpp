#include "widgets/WindowKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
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

void AddComposerKeys(QWidget& window, QWidget& body, QAbstractButton* send,
                     std::function<void()> sendNow)
{
    auto* text = qobject_cast<QTextEdit*>(&body);
    auto* plain = qobject_cast<QPlainTextEdit*>(&body);
    if (text) text->setTabChangesFocus(true);
    if (plain) plain->setTabChangesFocus(true);
    auto* tab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &body);
    tab->setContext(Qt::WidgetShortcut);
    QObject::connect(tab, &QShortcut::activated, &body, [text, plain] {
        if (text) text->insertPlainText(QStringLiteral("\t"));
        if (plain) plain->insertPlainText(QStringLiteral("\t"));
    });
    for (QKeySequence keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))}) {
        auto* shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, [sendNow] { sendNow(); });
    }
    if (send) {
        QString label = send->text();
        label.remove(QLatin1Char('&'));
        send->setToolTip(QCoreApplication::translate("WindowKeys", "%1 (Ctrl+Enter)").arg(label));
    }
}

}  // namespace WindowKeys
