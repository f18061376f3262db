#include "chat/MsgIconView.h"

#include <QApplication>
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
    m_icon = icon;
    if (m_iconSetIsDataFile && !m_icon.isNull() && m_icon.hasAlphaChannel()) {
        // Copied as the icon file means it: transparent pixels show white.
        QPixmap flat(m_icon.size());
        flat.setDevicePixelRatio(m_icon.devicePixelRatio());
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawPixmap(0, 0, m_icon);
        p.end();
        m_icon = flat;
    }
    update();
}

QSize MsgIconView::sizeHint() const
{
    return {200, kHeight};
}

void MsgIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_icon.isNull()) painter.drawPixmap(0, 0, m_icon);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(kNamePointSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(kNameLeft, height() - kBaselineAboveBottom), m_name);
}
