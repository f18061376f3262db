// The banner across the main window's top: an image at its own size, scaled down to a narrower
// window; an animated GIF plays; bytes that are not a JPEG, PNG or GIF, or too many of them,
// show nothing; a click opens the server's web address only when it gave one.

#include "widgets/BannerView.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

namespace {

QByteArray Encoded(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return bytes;
}

// A 1×1 GIF of two frames that loops: Qt writes no GIF, so it is written out by hand.
QByteArray AnimatedGif()
{
    static const unsigned char kBytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,
                                           0,    0x80, 0,    0,                 // screen, 2 colours
                                           0,    0,    0,    0xFF, 0xFF, 0xFF,  // the colours
                                           0x21, 0xFF, 11,   'N',  'E',  'T',  'S',  'C',  'A',
                                           'P',  'E',  '2',  '.',  '0',  // loop
                                           3,    1,    0,    0,    0,    0x21, 0xF9, 4,    0,
                                           10,   0,    0,    0,    0x2C, 0,    0,    0,    0,
                                           1,    0,    1,    0,    0,    2,    2,    0x44, 0x01,
                                           0,    0x21, 0xF9, 4,    0,    10,   0,    0,    0,
                                           0x2C, 0,    0,    0,    0,    1,    0,    1,    0,
                                           0,    2,    2,    0x4C, 0x01, 0,    0x3B};
    return QByteArray(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace

TEST(BannerView, ShowsImagesAtTheirSizeOrNarrowerAndNothingElse)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* banner = new BannerView(&window);
    layout->addWidget(banner);
    layout->addStretch(1);
    window.resize(800, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(banner->Show(Encoded(QSize(468, 60), format), {}));
        EXPECT_TRUE(banner->IsShowing());
        EXPECT_FALSE(banner->IsAnimated());
        EXPECT_EQ(banner->height(), 60) << "its own size in a wider window";
    }
    window.resize(234, 300);
    QTest::qWait(50);
    EXPECT_EQ(banner->height(), 30) << "scaled down to the width, its shape kept";

    ASSERT_TRUE(banner->Show(AnimatedGif(), {}));
    EXPECT_TRUE(banner->IsAnimated());

    struct Refused {
        const char* what;
        QByteArray bytes;
    };
    const Refused refused[] = {
        {"text", QByteArray("<html>not a picture</html>")},
        {"a BMP", Encoded(QSize(20, 20), "BMP")},
        {"nothing", QByteArray()},
        {"over a MiB", Encoded(QSize(10, 10), "PNG") + QByteArray(BannerView::kMostBytes, '\0')},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(banner->Show(r.bytes, {}));
        EXPECT_FALSE(banner->IsShowing());
    }

    QStringList opened;
    banner->SetOpener([&](const QString& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(banner->Show(Encoded(QSize(100, 20), "PNG"), {}));
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty()) << "no address, nothing to open";
    ASSERT_TRUE(banner->Show(Encoded(QSize(100, 20), "PNG"), QStringLiteral("https://x.org/")));
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://x.org/")});
    banner->Clear();
    EXPECT_FALSE(banner->IsShowing());
}
