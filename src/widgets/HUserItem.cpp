#include "widgets/HUserItem.h"

#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <QApplication>
#include <QPainter>

HUserItem::HUserItem(const HPrefs& prefs, IconProvider icons, uint16_t sock, uint16_t icon,
                     uint16_t color, const std::string& nick, bool iconSetIsDataFile)
    : m_prefs(prefs), m_icons(std::move(icons)), m_iconSetIsDataFile(iconSetIsDataFile)
{
    ChangeUser(sock, icon, color, nick);
}

void HUserItem::ChangeUser(uint16_t sock, uint16_t icon, uint16_t color, const std::string& nick)
{
    std::string utf8 = nick;
    TextUtils::ConvertToUTF8(utf8, m_prefs.GetInt32("encoding") - 1);
    m_nick = utf8.empty() ? QString() : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));

    // The first call always loads, whatever number the item started with.
    if (!m_iconLoaded || icon != m_iconNumber) {
        m_icon = m_icons ? m_icons(icon) : QPixmap();
        if (m_iconSetIsDataFile && !m_icon.isNull() && m_icon.hasAlphaChannel()) {
            // Drawn by copying: transparent pixels show white, as the icon file means them.
            QPixmap flat(m_icon.size());
            flat.setDevicePixelRatio(m_icon.devicePixelRatio());
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawPixmap(0, 0, m_icon);
            p.end();
            m_icon = flat;
        }
        m_iconLoaded = true;
    }
    m_sock = sock;
    m_color = color;
    m_iconNumber = icon;

    // Mirrored into the item's data so the list hears of every change and redraws the row.
    setData(Qt::DisplayRole, m_nick);
    setData(Qt::UserRole, int(m_sock));
    setData(Qt::UserRole + 1, int(m_color));
    setData(Qt::UserRole + 2, int(m_iconNumber));
    setData(Qt::UserRole + 3, m_icon.cacheKey());
}

QColor HUserItem::NickColor(uint16_t flags)
{
    switch (flags & 3) {
        case 1:
            return QColor(152, 152, 152);
        case 2:
            return QColor(255, 0, 0);
        case 3:
            return QColor(255, 150, 150);
        default:
            return QColor(0, 0, 0);
    }
}

QFont HUserItem::NickFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSize(kNickPointSize);
    return font;
}

void HUserItem::DrawIconAndNick(QPainter* painter, const QRect& rect,
                                const QColor& nickColour) const
{
    if (!m_icon.isNull()) painter->drawPixmap(rect.topLeft(), m_icon);
    painter->setFont(NickFont());
    painter->setPen(nickColour);
    painter->drawText(
        QPoint(rect.left() + kNickLeft, rect.top() + rect.height() - kBaselineAboveBottom), m_nick);
}

void HUserItem::DrawItem(QPainter* painter, const QRect& rect, bool selected,
                         const QColor& background) const
{
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, background);
    DrawIconAndNick(painter, rect, NickColor(m_color));
    if (selected) painter->fillRect(rect, SelectionTint());
    painter->restore();
}

QPixmap HUserItem::DragImage(const QSize& rowSize, qreal devicePixelRatio) const
{
    QPixmap image(rowSize * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QColor colour = m_color > 15 ? QColor(0, 0, 0) : NickColor(m_color);
    colour.setAlpha(128);
    QPainter painter(&image);
    DrawIconAndNick(&painter, QRect(QPoint(0, 0), rowSize), colour);
    return image;
}
