#include "dialogs/HIconView.h"

#include <QPainter>

HIconView::HIconView(HUserItem::IconProvider icons, bool, uint32_t number, QWidget* parent)
    : QWidget(parent), m_icons(std::move(icons))
{
    setObjectName(QStringLiteral("iconview"));
    setMinimumSize(32, 32);
    SetIcon(number);
}

void HIconView::SetIcon(uint32_t number)
{
    m_number = number;
    m_picture = m_icons ? m_icons(int(number)) : QPixmap();
    setAccessibleName(tr("Chosen icon"));
    setAccessibleDescription(tr("Icon %1").arg(number));
    setMinimumHeight(std::max(32, m_picture.height()));
    update();
}

void HIconView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_picture.isNull()) return;
    // Blended as any picture: a white square behind it would stand out on a dark theme.
    p.drawPixmap(0, 0, m_picture);
}
