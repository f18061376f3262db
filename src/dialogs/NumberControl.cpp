#include "dialogs/NumberControl.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <limits>

NumberControl::NumberControl(int32_t value, QWidget* parent) : QLineEdit(parent)
{
    // Keys are filtered below; the validator also stops drops, input methods and the context
    // menu's paste from bringing in anything but digits.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    SetValue(value);
}

int32_t NumberControl::Value() const
{
    int64_t value = 0;
    for (QChar c : text()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(value);
}

void NumberControl::SetValue(int32_t value)
{
    setText(QString::number(value));
}

void NumberControl::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // A pasted "5 500" or "port 5500" still gives the number.
        QString digits;
        for (QChar c : QApplication::clipboard()->text())
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
        if (!digits.isEmpty() || hasSelectedText()) insert(digits);
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            QLineEdit::keyPressEvent(event);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();  // for the window's default button
            return;
        default:
            break;
    }
    const QString text = event->text();
    if (text.isEmpty() || text.at(0) < QLatin1Char(' ')) {
        event->ignore();  // Escape and the like belong to the window
        return;
    }
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}
