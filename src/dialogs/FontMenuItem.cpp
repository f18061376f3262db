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
