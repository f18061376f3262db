#pragma once

#include "kit/Message.h"

#include <QAction>
#include <QString>

#include <functional>

// A style item of the font menu: its family and style (each at most 63 bytes) and, with
// drawInFont, its label is shown in that very font. Choosing it sends 'FSel' with "family"
// and "style".
class FontMenuItem : public QAction {
    Q_OBJECT
public:
    static constexpr int kMaxNameBytes = 63;

    FontMenuItem(const QString& family, const QString& style, bool drawInFont,
                 std::function<void(const kit::Message&)> target, QObject* parent = nullptr);

    const QString& Family() const { return m_family; }
    const QString& Style() const { return m_style; }
    // The 'FSel' message of a family and style.
    static kit::Message SelectMessage(const QString& family, const QString& style);
    // The name cut to kMaxNameBytes of UTF-8 without splitting a character.
    static QString Clip(const QString& name);
    // The family's regular style (upright, normal weight and width), whatever order the font
    // system lists the styles in; "" for a family without styles.
    static QString RegularStyle(const QString& family);
    // How far a style is from regular: lower is closer. weight on Qt's scale (400 normal).
    static int StyleDistance(const QString& style, int weight, bool italic);

private:
    QString m_family;
    QString m_style;
};
