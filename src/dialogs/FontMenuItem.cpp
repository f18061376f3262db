#include "dialogs/FontMenuItem.h"

#include "dialogs/SettingMessages.h"

#include <QFontDatabase>

FontMenuItem::FontMenuItem(const QString& family, const QString& style, bool drawInFont,
                           std::function<void(const kit::Message&)> target, QObject* parent)
    : QAction(style, parent), m_family(Clip(family)), m_style(Clip(style))
{
    setCheckable(true);
    if (drawInFont) setFont(QFontDatabase::font(m_family, m_style, font().pointSize()));
    connect(this, &QAction::triggered, this,
            [this, target] { target(SelectMessage(m_family, m_style)); });
}

kit::Message FontMenuItem::SelectMessage(const QString& family, const QString& style)
{
    kit::Message m(setmsg::kFontSelected);
    m.AddString("family", family.toStdString());
    m.AddString("style", style.toStdString());
    return m;
}

int FontMenuItem::StyleDistance(const QString& style, int weight, bool italic)
{
    // Slant first, then width, then weight (a lighter one a little further than a heavier one
    // as far off); among equals a name that says it is the plain one.
    const int off = weight - int(QFont::Normal);
    int distance = off < 0 ? -off * 12 : off * 10;
    const QString name = style.toLower();
    if (italic || name.contains(QLatin1String("italic")) || name.contains(QLatin1String("oblique")))
        distance += 100000;
    for (const char* width : {"condensed", "narrow", "compressed", "expanded", "extended", "wide"})
        if (name.contains(QLatin1String(width))) distance += 50000;
    const QStringList plain{QStringLiteral("regular"), QStringLiteral("book"),
                            QStringLiteral("normal"), QStringLiteral("roman"),
                            QStringLiteral("plain")};
    if (const auto at = plain.indexOf(name); at >= 0) distance -= int(plain.size() - at);
    return distance;
}

QString FontMenuItem::RegularStyle(const QString& family)
{
    QString best;
    int bestDistance = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        const int distance = StyleDistance(style, QFontDatabase::weight(family, style),
                                           QFontDatabase::italic(family, style));
        if (best.isEmpty() || distance < bestDistance) {
            best = style;
            bestDistance = distance;
        }
    }
    return best;
}

QString FontMenuItem::Clip(const QString& name)
{
    QString clipped;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype length = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString piece = name.mid(i, length);
        bytes += piece.toUtf8().size();
        if (bytes > kMaxNameBytes) break;
        clipped += piece;
        i += length;
    }
    return clipped;
}
