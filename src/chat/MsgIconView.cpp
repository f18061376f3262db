#include "chat/MsgIconView.h"

#include "widgets/UserIcon.h"

#include <QPainter>

MsgIconView::MsgIconView(const QString& name, const QPixmap& icon, bool iconSetIsDataFile,
                         QWidget* parent)
    : QWidget(parent), m_name(name), m_iconSetIsDataFile(iconSetIsDataFile)
{
    setObjectName(QStringLiteral("iconview"));
    setFixedHeight(kHeight);
    SetIcon(icon);
}

void MsgIconView::SetIcon(const QPixmap& icon)
{
    m_icon = UserIcon::Prepared(icon, m_iconSetIsDataFile);
    update();
}

QSize MsgIconView::sizeHint() const
{
    return {200, kHeight};
}

void MsgIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window's text colour: black on a light theme, light on a dark one.
    UserIcon::Draw(painter, rect(), m_icon, m_name, palette().color(QPalette::WindowText),
                   kBaselineAboveBottom);
}
