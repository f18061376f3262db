#pragma once

#include "widgets/UserIcon.h"

#include <QCoreApplication>
#include <QListWidgetItem>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class HPrefs;
class QPainter;

// One user of a user list: icon, nick (UTF-8) and status flags.
class HUserItem : public QListWidgetItem {
public:
    // The picture of an icon number, or a null pixmap when there is none.
    using IconProvider = std::function<QPixmap(int iconNumber)>;

    // The item type every user row has (QListWidgetItem::type), so a row is told apart
    // without a dynamic_cast.
    static constexpr int kItemType = QListWidgetItem::UserType + 17;
    static constexpr int kRowHeight = 17;
    static constexpr int kNickLeft = UserIcon::kNameLeft;
    static constexpr int kBaselineAboveBottom = 4;
    // The least contrast a coloured nick keeps against its row, selected or not, light or dark
    // theme (the WCAG level for body text); a plain nick keeps the theme's colours down to the
    // lower figure, as the other lists do.
    static constexpr double kMinContrast = 4.5;
    static constexpr double kPlainMinContrast = 3.0;

    // iconSetIsDataFile: the icons come from an icon data file, whose pictures are drawn
    // without blending (their transparent pixels show white), as opposed to a resource set.
    HUserItem(const HPrefs& prefs, IconProvider icons, uint16_t sock, uint16_t icon, uint16_t color,
              const std::string& nick, bool iconSetIsDataFile = false);

    // Replaces the nick; loads the icon again only when its number changed.
    void ChangeUser(uint16_t sock, uint16_t icon, uint16_t color, const std::string& nick);

    // Null for an empty nick.
    const QString& Nick() const { return m_nick; }
    uint16_t Sock() const { return m_sock; }
    uint16_t Color() const { return m_color; }
    uint16_t IconNumber() const { return m_iconNumber; }
    // One's own row: its nick is followed by "(you)".
    void SetOwn(bool own);
    bool IsOwn() const { return m_own; }
    static QString OwnMark() { return QCoreApplication::translate("HUserItem", "(you)"); }
    // Null when the icon number has no picture.
    const QPixmap& IconPixmap() const { return m_icon; }

    // The row in the list's palette: its base colour, or its highlight when selected.
    void DrawItem(QPainter* painter, const QRect& rect, bool selected,
                  const QPalette& palette) const;
    // The row as it is dragged: transparent, the icon, and the nick at half opacity (black
    // for flags above 15).
    QPixmap DragImage(const QSize& rowSize, qreal devicePixelRatio = 1.0) const;

    // By the two lowest status bits: black, grey, deep red, light red.
    static QColor NickColor(uint16_t flags);
    // The colour drawn on a row of the given background, `text` being the row's text colour
    // (HighlightedText when selected). An unselected status colour is shifted in lightness
    // until it keeps kMinContrast; a selected one that fails is drawn in `text` instead (black
    // or white when that fails too). The plain status takes `text`.
    static QColor NickColor(uint16_t flags, const QColor& background, const QColor& text,
                            bool selected = false);
    // `colour` shifted in lightness until it keeps `contrast` on `background` (black or white
    // where no shade does).
    static QColor ReadableOn(QColor colour, const QColor& background,
                             double contrast = kMinContrast);
    static QColor BlackOrWhite(const QColor& background);
    // The contrast ratio of two colours (1 to 21), by their relative luminance.
    static double Contrast(const QColor& a, const QColor& b);

private:
    // The row's state as words (Qt::AccessibleDescriptionRole): one's own, away, admin...
    void UpdateAccessibleState();

public:
    const HPrefs& m_prefs;
    IconProvider m_icons;
    QString m_nick;
    QPixmap m_icon;
    uint16_t m_sock = 0;
    uint16_t m_color = 0;
    uint16_t m_iconNumber = 0;
    bool m_iconLoaded = false;
    bool m_iconSetIsDataFile = false;
    bool m_own = false;
};
