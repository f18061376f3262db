// Previews in both file windows: Space or the Preview command asks the engine with the
// preview option, the grant is fetched from a transfer port on loopback and shown as text or a
// picture scaled to the window, and Space or Escape closes it; what cannot be shown is said in
// the window, and a file over the limit is not even asked for.

#include "FakeHotlineServer.h"
#include "FileWindowsFixture.h"
#include "TypedMessages.h"

#include "files/HPreviewWindow.h"
#include "kit/AlertRequest.h"
#include "kit/NetEndpoint.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>

#include <thread>

using namespace filemsg;
using testing_support::BodyOf;

namespace {

// A PNG of that size, as a server holds it.
std::string Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class PreviewFixture : public FileWindowsFixture {
protected:
    void SetUp() override
    {
        FileWindowsFixture::SetUp();
        ASSERT_TRUE(server.Start(true));
    }
    void TearDown() override
    {
        if (serving.joinable()) serving.join();
        FileWindowsFixture::TearDown();
    }

    // Selects the row and presses Space in the list; the engine is asked for its preview.
    uint32_t PressSpaceOn(HFileWindow& w, const std::string& name)
    {
        HFileItem* row = Top(w, name);
        EXPECT_TRUE(row);
        w.List()->SelectItem(row);
        QTest::keyClick(w.List(), Qt::Key_Space);
        auto asked = Take(*engine, MSG_PREVIEW_GET);
        EXPECT_TRUE(asked);
        if (!asked) return 0;
        EXPECT_EQ(Joined(BodyOf<hl::PreviewGet>(*asked).remote), name);
        return BodyOf<hl::PreviewGet>(*asked).token;
    }

    // Grants it and serves `data` bare on the transfer port, as a server that honours the
    // option does.
    void Serve(HFileWindow& w, uint32_t token, const std::string& data)
    {
        hl::PreviewGrant grant;
        grant.token = token;
        grant.ref = 0x4242;
        grant.transferSize = data.size();
        grant.fileSize = data.size();
        grant.address = kobtest::FakeHotlineServer::kAddress;
        grant.port = server.Port();
        serving = std::thread([this, data] {
            auto peer = server.AcceptTransfer();
            if (!peer) return;
            char head[16];
            size_t got = 0;
            while (got < sizeof head && peer->WaitForData(std::chrono::seconds(5))) {
                const ssize_t n = peer->Receive(head + got, sizeof head - got);
                if (n <= 0) return;
                got += size_t(n);
            }
            peer->Send(data.data(), data.size());
            char rest[64];
            while (peer->WaitForData(std::chrono::seconds(5)) && peer->Receive(rest, 64) > 0) {
            }
        });
        w.MessageReceived(kit::Message::Of(MSG_PREVIEW_GRANTED, grant));
    }

    kobtest::FakeHotlineServer server;
    std::thread serving;
};

TEST_F(PreviewFixture, SpaceShowsTextInTheTreeAndAPictureInTheOneFolderWindow)
{
    {
        HFileWindow w(Context(), QStringLiteral("Files"), true);
        w.show();
        w.MessageReceived(Listing(1, {"TEXT:notes.txt:17", "fldr:Folder:0"}));
        const uint32_t token = PressSpaceOn(w, "notes.txt");
        QPointer<HPreviewWindow> preview = w.Preview();
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->Token(), token);
        EXPECT_EQ(preview->Showing(), HPreviewWindow::Page::Progress);
        Serve(w, token, "First\rSecond\r\nend");
        ASSERT_TRUE(
            guitest::WaitFor([&] { return preview->Showing() == HPreviewWindow::Page::Text; }));
        EXPECT_EQ(preview->TextView()->toPlainText(), QStringLiteral("First\nSecond\nend"));
        EXPECT_EQ(preview->Bar()->maximum(), 17) << "the bar counted the bytes";
        EXPECT_TRUE(preview->TextView()->isReadOnly());
        // Space in the text closes it, as Space opened it.
        QTest::keyClick(preview->TextView(), Qt::Key_Space);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(preview);
        serving.join();

        // A folder has no preview: Space does nothing there.
        w.List()->SelectItem(Top(w, "Folder"));
        QTest::keyClick(w.List(), Qt::Key_Space);
        guitest::Settle(50);
        EXPECT_EQ(engine->Count(MSG_PREVIEW_GET), 1u) << "only the text file's";
        EXPECT_FALSE(w.Preview());
    }

    HSingleFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"????:shot.bin:0"}));
    const std::string png = Png(300, 200);
    w.List()->SelectItem(Top(w, "shot.bin"));
    // The context menu's and the toolbar's command: a name and type that say nothing decide
    // nothing, the bytes say it is a PNG.
    ASSERT_TRUE(w.Button(kPreview) && w.Button(kPreview)->isEnabled());
    w.Button(kPreview)->trigger();
    auto asked = Take(*engine, MSG_PREVIEW_GET);
    ASSERT_TRUE(asked);
    QPointer<HPreviewWindow> preview = w.Preview();
    ASSERT_TRUE(preview);
    Serve(w, BodyOf<hl::PreviewGet>(*asked).token, png);
    ASSERT_TRUE(
        guitest::WaitFor([&] { return preview->Showing() == HPreviewWindow::Page::Image; }));
    EXPECT_EQ(preview->ImageSize(), QSize(300, 200));
    // Scaled to a smaller window, keeping its shape.
    preview->resize(160, 160);
    guitest::Settle(50);
    const QSize shown = preview->ImageView()->pixmap().size();
    EXPECT_LE(shown.width(), preview->ImageView()->width());
    EXPECT_LE(shown.height(), preview->ImageView()->height());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 1.5, 0.05);
    QTest::keyClick(preview, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview);
}

TEST_F(PreviewFixture, WhatCannotBeShownIsSaidInTheWindow)
{
    HFileWindow w(Context(), QStringLiteral("Files"), true);
    w.show();
    w.MessageReceived(Listing(1, {"TEXT:huge.txt:9437184", "TEXT:gone.txt:5", "TEXT:data.bin:6"}));

    // Over the limit: said with its size, and the server is not asked.
    w.List()->SelectItem(Top(w, "huge.txt"));
    w.MessageReceived(kit::Message(kPreview));
    ASSERT_TRUE(w.Preview());
    EXPECT_EQ(w.Preview()->Showing(), HPreviewWindow::Page::Message);
    EXPECT_TRUE(w.Preview()->MessageView()->text().contains(QStringLiteral("9.0 MB")))
        << w.Preview()->MessageView()->text().toStdString();
    guitest::Settle(50);
    EXPECT_EQ(engine->Count(MSG_PREVIEW_GET), 0u);

    // Refused: the server's words; a failure for another preview changes nothing.
    uint32_t token = PressSpaceOn(w, "gone.txt");
    w.MessageReceived(
        kit::Message::Of(MSG_PREVIEW_FAILED, hl::PreviewFailed{token + 1000, "not this one"}));
    EXPECT_EQ(w.Preview()->Showing(), HPreviewWindow::Page::Progress);
    w.MessageReceived(
        kit::Message::Of(MSG_PREVIEW_FAILED, hl::PreviewFailed{token, "There is no such file."}));
    EXPECT_EQ(w.Preview()->Showing(), HPreviewWindow::Page::Message);
    EXPECT_TRUE(
        w.Preview()->MessageView()->text().contains(QStringLiteral("There is no such file.")));

    // Neither text nor a picture, whatever its type code says.
    token = PressSpaceOn(w, "data.bin");
    Serve(w, token, std::string("\0\1\2\3\4\5", 6));
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return w.Preview() && w.Preview()->Showing() == HPreviewWindow::Page::Message; }));
    EXPECT_TRUE(w.Preview()->MessageView()->text().contains(QStringLiteral("neither text")))
        << w.Preview()->MessageView()->text().toStdString();
    EXPECT_EQ(app->Count(kit::kAlertRequest), 0u) << "said in the window, not in a box";
}

}  // namespace
