// The real program against the fake server: a download cut by quitting the program comes back
// at the next start, paused where its partial file ends, and Resume All connects to its server
// again, asks for the rest and ends with the file whole.
#include "FakeHotlineServer.h"
#include "FakeTransferService.h"
#include "app/HApp.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"
#include "transfer/TransferList.h"
#include "transferui/HTaskView.h"
#include "transferui/HTaskWindow.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using kobtest::FakeHotlineConnection;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint64_t SizeOf(const fs::path& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : uint64_t(size);
}

}  // namespace

TEST(TransferListEndToEnd, ADownloadCutByQuittingComesBackAndResumeAllEndsItWhole)
{
    const fs::path dir =
        fs::temp_directory_path() / ("kob-e2e-transfers-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "Downloads");
    HApp::Options options{dir / "config", dir / "Bookmarks", dir / "data", {}, dir / "logs"};
    options.transferList = dir / "share" / "Transfers";

    std::string data(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char((i * 7 + i / 4096) & 0xFF);
    const size_t firstPart = 1024 * 1024 + 17;

    kobtest::FakeHotlineServer server;
    ASSERT_TRUE(server.Start(true));
    kobtest::FakeTransferService files(server);
    files.AddFile("big.bin", data);
    std::atomic<bool> firstCut{false}, done{false};
    std::atomic<uint32_t> resumedFrom{0xFFFFFFFF};
    std::thread serverSide([&] {
        // The first run: half the file, then nothing until the program goes.
        {
            auto client = server.Accept(std::chrono::seconds(10));
            if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
            std::optional<FakeHotlineConnection::Transaction> get;
            while (!get && !done && client->IsOpen()) {
                auto t = client->ReadTransaction(std::chrono::milliseconds(50));
                if (t && t->Type() == hl::TRAN_FILE_GET) get = t;
            }
            if (!get) return;
            const std::string object = files.DownloadObject("big.bin", data, 0);
            client->Send(FakeHotlineConnection::Reply(get->Id())
                             .AddInt32(hl::FIELD_TRANSFER_REF, 0x2222)
                             .AddInt32(hl::FIELD_TRANSFER_SIZE, uint32_t(object.size()))
                             .AddInt32(hl::FIELD_FILE_SIZE, uint32_t(data.size())));
            auto peer = server.AcceptTransfer(std::chrono::seconds(10));
            if (!peer) return;
            const size_t cut = object.size() - data.size() + firstPart;
            peer->Send(object.data(), cut);
            firstCut = true;
            client->WaitForClientClose(std::chrono::seconds(20));
        }
        // The next run: the rest, from where the request's resume record says.
        auto client = server.Accept(std::chrono::seconds(20));
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
        while (!done && client->IsOpen()) {
            auto t = client->ReadTransaction(std::chrono::milliseconds(50));
            if (!t || t->Type() != hl::TRAN_FILE_GET) continue;
            const auto fields = t->Fields();
            if (const auto* resume = fields.Find(hl::FIELD_RESUME_DATA);
                resume && resume->data.size() >= 50)
                resumedFrom = uint32_t(resume->data[46]) << 24 | uint32_t(resume->data[47]) << 16 |
                              uint32_t(resume->data[48]) << 8 | resume->data[49];
            files.Serve(*client, *t);
        }
    });

    // A failed assertion returns early: the server's side still ends and is waited for.
    struct Joiner {
        std::atomic<bool>& done;
        std::thread& thread;
        ~Joiner()
        {
            done = true;
            thread.join();
        }
    } joiner{done, serverSide};

    const fs::path local = dir / "Downloads" / "big.bin";
    {
        HApp app(options);
        app.Prefs().SetData("nick", std::string("tester"));
        app.Prefs().SetData("download_path", (dir / "Downloads").string());
        app.Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(server.Port())});
        ASSERT_TRUE(guitest::WaitFor([&] { return app.IsLoggedIn(); }, 10000));
        // As the file window asks for a download.
        app.EngineMessenger().SendMessage(kit::Message::Of(
            MSG_FILE_GET,
            hl::FileGet{{hl::WireName{"big.bin", {}}}, (dir / "Downloads" / "big.bin").string()}));
        ASSERT_TRUE(guitest::WaitFor(
            [&] { return firstCut && SizeOf(dir / "Downloads" / "big.bin.hpf") == firstPart; },
            10000));
        QTimer::singleShot(0, &app, [&] { app.Quit(); });
        QTimer::singleShot(8000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QApplication::exec(), 0);
    }
    const auto kept = hl::TransferList::Load(options.transferList);
    ASSERT_EQ(kept.list.size(), 1u) << kept.note;
    EXPECT_EQ(kept.list[0].state, hl::SavedTransfer::State::Paused);
    EXPECT_EQ(kept.list[0].size, data.size());
    EXPECT_FALSE(fs::exists(local));

    {
        HApp app(options);
        app.SetObserver([](const kit::Message& m) {
            if (m.what == kit::kAlertRequest) ADD_FAILURE() << kit::AlertOf(m).text;
        });
        app.Start({});
        HTaskWindow* tasks = app.TaskWindow();
        ASSERT_EQ(tasks->CountRows(), 1);
        EXPECT_TRUE(guitest::WaitFor([&] { return tasks->isVisible(); }))
            << "it opens to show what waits";
        HTaskView* row = tasks->RowAt(0);
        EXPECT_EQ(row->ResumeState(), HTaskView::Resume::Paused);
        EXPECT_TRUE(row->TrailingText().startsWith(
            QStringLiteral("Paused on Fake Server \u2014 1.0 MB of 3.0 MB")))
            << row->TrailingText().toStdString();
        EXPECT_FALSE(app.IsConnected()) << "nothing connects before the user asks";

        tasks->ResumeAllAction()->trigger();
        EXPECT_TRUE(guitest::WaitFor([&] { return tasks->CountFinished() == 1; }, 20000))
            << tasks->RowAt(0)->TrailingText().toStdString();
        EXPECT_EQ(tasks->CountRows(), 1) << "the engine's request row went, the finished one stays";
        EXPECT_EQ(resumedFrom.load(), firstPart);
        EXPECT_TRUE(ReadFile(local) == data) << SizeOf(local) << " bytes";
        EXPECT_FALSE(fs::exists(dir / "Downloads" / "big.bin.hpf"));
        guitest::Settle(500);  // the list is written a moment later
    }
    const auto after = hl::TransferList::Load(options.transferList);
    ASSERT_EQ(after.list.size(), 1u);
    EXPECT_EQ(after.list[0].state, hl::SavedTransfer::State::Finished);
    fs::remove_all(dir);
}
