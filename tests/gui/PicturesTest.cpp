#include "widgets/Pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <set>

namespace {

// Every picture the windows ask for by name. A name missing here would be a blank button.
const char* const kWindowPictures[] = {
    "BMP:CONNECT",    "BMP:DISCONNECT",  "BMP:MESSAGE",    "BMP:PRVCHAT", "BMP:NEWS",
    "BMP:FOLDER",     "BMP:TRANS",       "BMP:TRACKER",    "BMP:INFO",    "BMP:KICK",
    "BMP:BAN",        "BMP:UPLOAD",      "BMP:DOWNLOAD",   "BMP:REFRESH", "BMP:TRASH",
    "BMP:PARENT",     "BMP:BUNDLE",      "BMP:POST",       "BMP:REPLY",   "BMP:TOPIC",
    "BMP:INVITATION", "BMP:SENDMESSAGE", "BMP:BARBERPOLE", "BMP:PREVIEW",
};

const char* const kFileKinds[] = {
    "FILE:FOLDER", "FILE:TEXT",  "FILE:PARTIAL", "FILE:BINARY",    "FILE:ARCHIVE",  "FILE:SIT",
    "FILE:MOVIE",  "FILE:IMAGE", "FILE:SOUND",   "FILE:DISKIMAGE", "FILE:BOOKMARK", "FILE:UNKNOWN",
};

// Share of pixels that are at least half opaque.
double Coverage(const QImage& image)
{
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) >= 128;
    }
    return double(opaque) / (image.width() * image.height());
}

QImage ImageOf(const QString& name, int size)
{
    return Pictures::Pixmap(name.toLatin1().constData(), size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(Pictures, EveryNameTheWindowsUseExists)
{
    std::set<QString> expected;
    for (const char* name : kWindowPictures) expected.insert(QLatin1String(name));
    for (const char* name : kFileKinds) expected.insert(QLatin1String(name));
    expected.insert(QStringLiteral("APP:KOBALTRINE"));

    for (const QString& name : expected) {
        EXPECT_TRUE(Pictures::Has(qPrintable(name))) << name.toStdString();
    }
    const QStringList names = Pictures::Names();
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), int(expected.size())) << "a name is listed twice";
}

TEST(Pictures, EveryPictureIsValidAndDrawsSomething)
{
    for (const QString& name : Pictures::Names()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray n = name.toLatin1();
        const QString path = Pictures::ResourcePath(n.constData());
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid());

        for (int size : {16, 24, 32}) {
            const QPixmap pixmap = Pictures::Pixmap(n.constData(), size);
            ASSERT_FALSE(pixmap.isNull());
            EXPECT_EQ(pixmap.deviceIndependentSize().height(), size);
            // Neither empty nor a solid block (the busy stripes fill their strip on purpose).
            const double coverage = Coverage(ImageOf(name, size));
            EXPECT_GT(coverage, 0.15);
            if (name != QLatin1String("BMP:BARBERPOLE")) {
                EXPECT_LT(coverage, 0.95);
            }
        }

        const QIcon icon = Pictures::Icon(n.constData());
        ASSERT_FALSE(icon.isNull());
        const QImage normal = icon.pixmap(24).toImage();
        const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
        EXPECT_FALSE(normal.isNull());
        EXPECT_NE(normal, disabled) << "no disabled look";
    }
}

TEST(Pictures, NoTwoPicturesAreTheSame)
{
    const QStringList names = Pictures::Names();
    std::vector<QImage> images;
    for (const QString& name : names) images.push_back(ImageOf(name, 24));
    for (size_t i = 0; i < images.size(); ++i) {
        for (size_t j = i + 1; j < images.size(); ++j) {
            EXPECT_NE(images[i], images[j])
                << names[int(i)].toStdString() << " and " << names[int(j)].toStdString();
        }
    }
}

TEST(Pictures, BarberPoleTilesEverySixPixels)
{
    const QImage pole = ImageOf(QStringLiteral("BMP:BARBERPOLE"), 6);
    ASSERT_EQ(pole.size(), QSize(12, 6));
    std::set<QRgb> colours;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(pole.pixel(x, y), pole.pixel(x + 6, y)) << x << "," << y;
            colours.insert(pole.pixel(x, y));
            EXPECT_EQ(qAlpha(pole.pixel(x, y)), 255) << "the strip must cover its field";
        }
    }
    EXPECT_GE(colours.size(), 2u);
    // Drawn a pixel further on, the stripes move: the animation has something to show.
    EXPECT_NE(pole.copy(0, 0, 6, 6), pole.copy(1, 0, 6, 6));
}

TEST(Pictures, UnknownNamesGiveNothing)
{
    EXPECT_FALSE(Pictures::Has("BMP:NOSUCH"));
    EXPECT_FALSE(Pictures::Has(nullptr));
    EXPECT_FALSE(Pictures::Has("bmp:connect"));
    EXPECT_TRUE(Pictures::Icon("BMP:NOSUCH").isNull());
    EXPECT_TRUE(Pictures::Icon(nullptr).isNull());
    EXPECT_TRUE(Pictures::Pixmap("BMP:NOSUCH", 16).isNull());
    EXPECT_TRUE(Pictures::Pixmap("BMP:CONNECT", 0).isNull());
    EXPECT_TRUE(Pictures::ResourcePath("BMP:NOSUCH").isEmpty());
}

TEST(Pictures, ThemeIconsOnlyWhenAskedAndOursOtherwise)
{
    // A tiny theme that knows "view-refresh" (solid red) and nothing else.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString theme = dir.path() + QStringLiteral("/kobtest");
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/24x24/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=kobtest\nDirectories=24x24/actions\n\n"
        "[24x24/actions]\nSize=24\nType=Fixed\n");
    index.close();
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(theme + QStringLiteral("/24x24/actions/view-refresh.png")));

    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("kobtest"));

    auto centre = [](const char* name) {
        return Pictures::Icon(name).pixmap(24).toImage().pixelColor(12, 12);
    };
    const QColor ourRefresh = centre("BMP:REFRESH");
    const QColor ourInfo = centre("BMP:INFO");
    EXPECT_NE(ourRefresh, QColor(255, 0, 0)) << "the theme is used without being asked";

    Pictures::SetPreferTheme(true);
    EXPECT_EQ(centre("BMP:REFRESH"), QColor(255, 0, 0));
    EXPECT_EQ(centre("BMP:INFO"), ourInfo) << "a theme without the icon falls back to ours";
    EXPECT_FALSE(Pictures::Icon("BMP:KICK").isNull());
    // Pixmaps stay ours: callers that draw pixel patterns rely on them.
    EXPECT_NE(ImageOf(QStringLiteral("BMP:REFRESH"), 24).pixelColor(12, 12), QColor(255, 0, 0));
    Pictures::SetPreferTheme(false);
    EXPECT_EQ(centre("BMP:REFRESH"), ourRefresh);

    QIcon::setThemeName(oldTheme);
    QIcon::setThemeSearchPaths(oldPaths);
}
