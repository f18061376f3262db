#include "widgets/HUserItem.h"

#include "store/HPrefs.h"
#include "widgets/UserEmblems.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

HUserItem::HUserItem(const HPrefs& prefs, IconProvider icons, uint16_t sock, uint16_t icon,
                     uint16_t color, const std::string& nick, bool iconSetIsDataFile)
    : QListWidgetItem(nullptr, kItemType),
      m_prefs(prefs),
      m_icons(std::move(icons)),
      m_iconSetIsDataFile(iconSetIsDataFile)
{
    ChangeUser(sock, icon, color, nick);
}

void HUserItem::ChangeUser(uint16_t sock, uint16_t icon, uint16_t color, const std::string& nick)
{
    m_nick = nick.empty() ? QString() : QString::fromUtf8(nick.data(), qsizetype(nick.size()));

    // The first call always loads, whatever number the item started with.
    if (!m_iconLoaded || icon != m_iconNumber) {
        m_icon = UserIcon::Prepared(m_icons ? m_icons(icon) : QPixmap(), m_iconSetIsDataFile);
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
    const QString tip = UserEmblems::ToolTip(color);
    setData(Qt::ToolTipRole, tip.isEmpty() ? QVariant() : QVariant(tip));
    UpdateAccessibleState();
}

void HUserItem::UpdateAccessibleState()
{
    // The colour and the emblems say the state on screen; a screen reader gets it in words.
    QStringList state;
    if (m_own) state << QCoreApplication::translate("HUserList", "you");
    const QString flags = UserEmblems::ToolTip(m_color);
    if (!flags.isEmpty()) state << flags.split(QLatin1Char('\n'));
    setData(Qt::AccessibleDescriptionRole, state.join(QStringLiteral(", ")));
}

QColor HUserItem::NickColor(uint16_t flags)
{
    switch (flags & 3) {
        case 1:
            return QColor(152, 152, 152);
        case 2:
            // A deep red: the bright one reads poorly on white and on every highlight.
            return QColor(192, 28, 40);
        case 3:
            return QColor(255, 150, 150);
        default:
            return QColor(0, 0, 0);
    }
}

namespace {

double Luminance(const QColor& c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double HUserItem::Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor HUserItem::BlackOrWhite(const QColor& background)
{
    return Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

QColor HUserItem::ReadableOn(QColor colour, const QColor& background, double contrast)
{
    // Towards black on a light row, towards white on a dark one; the hue stays.
    const bool darken = Luminance(background) > 0.18;
    for (int step = 0; step < 20 && Contrast(colour, background) < contrast; ++step) {
        float h, s, l, a;
        colour.getHslF(&h, &s, &l, &a);
        l = darken ? std::max(0.0f, l - 0.05f) : std::min(1.0f, l + 0.05f);
        colour =
            QColor::fromRgba(QColor::fromHslF(h, s, l, a).rgba());  // 8 bits a channel, as drawn
    }
    return Contrast(colour, background) >= contrast ? colour : BlackOrWhite(background);
}

QColor HUserItem::NickColor(uint16_t flags, const QColor& background, const QColor& text,
                            bool selected)
{
    if ((flags & 3) == 0) {
        // The theme's own text colour, as every other list draws it, unless it does not read.
        return Contrast(text, background) >= kPlainMinContrast ? text : BlackOrWhite(background);
    }
    const QColor colour = NickColor(flags);
    if (!selected) return ReadableOn(colour, background, kMinContrast);
    // On the highlight a status colour that does not read gives way to the theme's selected
    // text, or to black or white where even that is too faint.
    if (Contrast(colour, background) >= kMinContrast) return colour;
    if (Contrast(text, background) >= kMinContrast) return text;
    return BlackOrWhite(background);
}

void HUserItem::SetOwn(bool own)
{
    if (own == m_own) return;
    m_own = own;
    // Through the item's data, so the list redraws the row.
    setData(Qt::UserRole + 4, own);
    UpdateAccessibleState();
}

void HUserItem::DrawItem(QPainter* painter, const QRect& rect, bool selected,
                         const QPalette& palette) const
{
    const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, background);
    UserIcon::Draw(*painter, rect, m_icon, m_nick, NickColor(m_color, background, text, selected),
                   kBaselineAboveBottom);
    int nameEnd =
        rect.left() + kNickLeft + QFontMetrics(UserIcon::NameFont()).horizontalAdvance(m_nick);
    if (UserEmblems::Width(m_color) > 0) {
        UserEmblems::Draw(*painter, rect, nameEnd, m_color);
        nameEnd += UserEmblems::Width(m_color);
    }
    if (m_own) {
        // In the row's plain text colour and weight, so it never reads as part of the nick.
        QFont plain = UserIcon::NameFont();
        plain.setBold(false);
        painter->setFont(plain);
        painter->setPen(text);
        painter->drawText(QPoint(nameEnd + 6, rect.bottom() + 1 - kBaselineAboveBottom), OwnMark());
    }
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
    UserIcon::Draw(painter, QRect(QPoint(0, 0), rowSize), m_icon, m_nick, colour,
                   kBaselineAboveBottom);
    return image;
}
