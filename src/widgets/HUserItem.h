#pragma once

#include <QListWidgetItem>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class HPrefs;
class QPainter;

// One user of a user list: icon, nick and status flags. The nick arrives in the wire encoding
// and is kept in UTF-8.
class HUserItem : public QListWidgetItem {
public:
    // The picture of an icon number, or a null pixmap when there is none.
    using IconProvider = std::function<QPixmap(int iconNumber)>;

    static constexpr int kRowHeight = 17;
    static constexpr int kNickLeft = 38;
    static constexpr int kBaselineAboveBottom = 4;
    static constexpr int kNickPointSize = 12;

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
    // Null when the icon number has no picture.
    const QPixmap& IconPixmap() const { return m_icon; }

    void DrawItem(QPainter* painter, const QRect& rect, bool selected,
                  const QColor& background) const;
    // The row as it is dragged: transparent, the icon, and the nick at half opacity (black
    // for flags above 15).
    QPixmap DragImage(const QSize& rowSize, qreal devicePixelRatio = 1.0) const;

    // By the two lowest status bits: black, grey, red, light red.
    static QColor NickColor(uint16_t flags);
    static QFont NickFont();
    static QColor SelectionTint() { return QColor(184, 194, 255, 180); }

private:
    void DrawIconAndNick(QPainter* painter, const QRect& rect, const QColor& nickColour) const;

    const HPrefs& m_prefs;
    IconProvider m_icons;
    QString m_nick;
    QPixmap m_icon;
    uint16_t m_sock = 0;
    uint16_t m_color = 0;
    uint16_t m_iconNumber = 0;
    bool m_iconLoaded = false;
    bool m_iconSetIsDataFile = false;
};
