#include "widgets/Pictures.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <QtGlobal>

#include <cstring>

// The resources live in a static library: nothing would pull them into the program unless
// something refers to them. Q_INIT_RESOURCE has to be used outside any namespace.
static void InitPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

namespace {

struct Entry {
    const char* name;
    const char* file;   // below :/pictures/
    const char* theme;  // a freedesktop icon of the same meaning, or nullptr
};

constexpr Entry kEntries[] = {
    {"BMP:CONNECT", "bmp/connect.svg", "network-connect"},
    {"BMP:DISCONNECT", "bmp/disconnect.svg", "network-disconnect"},
    {"BMP:MESSAGE", "bmp/message.svg", "mail-message-new"},
    {"BMP:PRVCHAT", "bmp/prvchat.svg", nullptr},
    {"BMP:NEWS", "bmp/news.svg", nullptr},
    {"BMP:FOLDER", "bmp/folder.svg", "folder"},
    {"BMP:TRANS", "bmp/trans.svg", nullptr},
    {"BMP:TRACKER", "bmp/tracker.svg", nullptr},
    {"BMP:INFO", "bmp/info.svg", "dialog-information"},
    {"BMP:PREVIEW", "bmp/preview.svg", nullptr},
    {"BMP:KICK", "bmp/kick.svg", nullptr},
    {"BMP:BAN", "bmp/ban.svg", nullptr},
    {"BMP:UPLOAD", "bmp/upload.svg", nullptr},
    {"BMP:DOWNLOAD", "bmp/download.svg", nullptr},
    {"BMP:REFRESH", "bmp/refresh.svg", "view-refresh"},
    {"BMP:TRASH", "bmp/trash.svg", "edit-delete"},
    {"BMP:PARENT", "bmp/parent.svg", "go-up"},
    {"BMP:BUNDLE", "bmp/bundle.svg", nullptr},
    {"BMP:POST", "bmp/post.svg", nullptr},
    {"BMP:REPLY", "bmp/reply.svg", "mail-reply-sender"},
    {"BMP:TOPIC", "bmp/topic.svg", nullptr},
    {"BMP:INVITATION", "bmp/invitation.svg", nullptr},
    {"BMP:SENDMESSAGE", "bmp/sendmessage.svg", nullptr},
    {"BMP:BARBERPOLE", "bmp/barberpole.svg", nullptr},
    {"FILE:FOLDER", "file/folder.svg", "folder"},
    {"FILE:TEXT", "file/text.svg", "text-x-generic"},
    {"FILE:PARTIAL", "file/partial.svg", nullptr},
    {"FILE:BINARY", "file/binary.svg", "application-x-executable"},
    {"FILE:ARCHIVE", "file/archive.svg", "package-x-generic"},
    {"FILE:SIT", "file/sit.svg", nullptr},
    {"FILE:MOVIE", "file/movie.svg", "video-x-generic"},
    {"FILE:IMAGE", "file/image.svg", "image-x-generic"},
    {"FILE:SOUND", "file/sound.svg", "audio-x-generic"},
    {"FILE:DISKIMAGE", "file/diskimage.svg", "media-optical"},
    {"FILE:BOOKMARK", "file/bookmark.svg", nullptr},
    {"FILE:UNKNOWN", "file/unknown.svg", nullptr},
    {"APP:KOBALTRINE", "app/kobaltrine.svg", "kobaltrine"},
};

// Heights an icon is rendered at; QIcon scales from the nearest for anything in between.
constexpr int kIconSizes[] = {16, 20, 22, 24, 32, 48, 64, 128};

bool s_preferTheme = false;

const Entry* Find(const char* name)
{
    if (!name) return nullptr;
    for (const Entry& e : kEntries) {
        if (std::strcmp(e.name, name) == 0) return &e;
    }
    return nullptr;
}

QString PathOf(const Entry& e)
{
    return QStringLiteral(":/pictures/") + QLatin1String(e.file);
}

// Renders at `height` device pixels, the width following the picture's proportions.
QImage Render(QSvgRenderer& renderer, int height)
{
    const QSize natural = renderer.defaultSize();
    if (natural.isEmpty() || height < 1) return {};
    const int width = qMax(1, qRound(double(height) * natural.width() / natural.height()));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return image;
}

// Renders a picture only at the sizes that are asked for, when they are: rendering every
// toolbar picture at every height up front took a fifth of the program's start.
class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(const Entry& e) : m_entry(e) {}

    QIconEngine* clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("KobPicture"); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize natural = Natural();
        if (natural.isEmpty() || size.isEmpty()) return {};
        return natural.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize fit = actualSize(size, mode, state);
        if (fit.isEmpty()) return {};
        if (mode == QIcon::Active) mode = QIcon::Normal;
        const quint64 key = (quint64(uint32_t(fit.height())) << 8) | uint(mode);
        auto it = m_rendered.constFind(key);
        if (it != m_rendered.constEnd()) return *it;
        QPixmap pixmap;
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            pixmap = this->pixmap(size, QIcon::Normal, state);
            // The style's disabled and selected looks, as an icon of pixmaps gets them.
            if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                pixmap = app->style()->generatedIconPixmap(mode, pixmap, &option);
            }
        } else {
            InitPictureResources();
            QSvgRenderer renderer(PathOf(m_entry));
            pixmap = QPixmap::fromImage(Render(renderer, fit.height()));
        }
        m_rendered.insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        if (picture.isNull()) return;
        const QSize shown = (QSizeF(picture.size()) / ratio).toSize();
        painter->drawPixmap(QRect(QPoint(rect.x() + (rect.width() - shown.width()) / 2,
                                         rect.y() + (rect.height() - shown.height()) / 2),
                                  shown),
                            picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int height : kIconSizes) sizes << actualSize(QSize(height * 8, height), {}, {});
        return sizes;
    }

private:
    // The picture's own proportions, read once.
    QSize Natural()
    {
        if (!m_natural.isValid()) {
            InitPictureResources();
            QSvgRenderer renderer(PathOf(m_entry));
            m_natural = renderer.isValid() ? renderer.defaultSize() : QSize(0, 0);
            if (!renderer.isValid()) qWarning("Pictures: cannot read %s", m_entry.file);
        }
        return m_natural;
    }

    const Entry& m_entry;
    QSize m_natural;
    QHash<quint64, QPixmap> m_rendered;
};

QIcon OwnIcon(const Entry& e)
{
    static QHash<QString, QIcon> cache;
    const QString key = QLatin1String(e.name);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const QIcon icon(new PictureEngine(e));
    cache.insert(key, icon);
    return icon;
}

}  // namespace

QIcon Pictures::Icon(const char* name)
{
    const Entry* e = Find(name);
    if (!e) {
        qWarning("Pictures: no picture named %s", name ? name : "(null)");
        return {};
    }
    QIcon ours = OwnIcon(*e);
    if (s_preferTheme && e->theme) return QIcon::fromTheme(QLatin1String(e->theme), ours);
    return ours;
}

QPixmap Pictures::Pixmap(const char* name, int size)
{
    const Entry* e = Find(name);
    if (!e) {
        qWarning("Pictures: no picture named %s", name ? name : "(null)");
        return {};
    }
    if (size < 1) return {};

    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QString key =
        QStringLiteral("kob-picture:%1:%2:%3").arg(QLatin1String(e->name)).arg(size).arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;

    InitPictureResources();
    QSvgRenderer renderer(PathOf(*e));
    if (!renderer.isValid()) {
        qWarning("Pictures: cannot read %s", e->file);
        return {};
    }
    pixmap = QPixmap::fromImage(Render(renderer, qMax(1, qRound(size * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

bool Pictures::Has(const char* name)
{
    return Find(name) != nullptr;
}

QStringList Pictures::Names()
{
    QStringList names;
    for (const Entry& e : kEntries) names << QLatin1String(e.name);
    return names;
}

QString Pictures::ResourcePath(const char* name)
{
    const Entry* e = Find(name);
    return e ? PathOf(*e) : QString();
}

void Pictures::SetPreferTheme(bool prefer)
{
    s_preferTheme = prefer;
}

bool Pictures::PreferTheme()
{
    return s_preferTheme;
}
