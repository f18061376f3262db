// get -r and put -r against the fake server and its transfer port: the folder requests, the
// item loops with a skip (and for put -r a resume), and where the tree lands.

#include "CliRunFixture.h"
#include "FakeTransferServer.h"
#include "FakeTransferService.h"

#include "engine/ByteOrder.h"
#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using kobtest::FakeTransferService;
using kobtest::ReadWhole;
using test::FakeTransferServer;
namespace fs = std::filesystem;

namespace {

using F = FakeHotlineConnection;

// Exactly `size` bytes from the peer, or fewer when it stops.
std::string ReceiveExactly(kit::NetEndpoint& endpoint, size_t size)
{
    std::string received(size, '\0');
    size_t got = 0;
    while (got < size && endpoint.WaitForData(5000ms)) {
        const ssize_t n = endpoint.Receive(received.data() + got, size - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    received.resize(got);
    return received;
}

std::string Header(bool folder, const std::vector<std::string>& levels)
{
    std::string body =
        FakeTransferServer::U16(folder ? 1 : 0) + FakeTransferServer::U16(uint16_t(levels.size()));
    for (const std::string& level : levels) {
        body += std::string(2, '\0') + char(level.size()) + level;
    }
    return FakeTransferServer::U16(uint16_t(body.size())) + body;
}

class CliFolderTest : public CliRunTest {
protected:
    void SetUp() override
    {
        CliRunTest::SetUp();
        ASSERT_TRUE(transfers.Start(true));
        local = root / "local";
        fs::create_directories(local / "Music");
    }

    FakeHotlineServer transfers;
    fs::path local;
};

TEST_F(CliFolderTest, GetDashRDownloadsTheTreeAndSkipsWhatIsWhole)
{
    std::ofstream(local / "Music" / "b.txt") << "kept";
    auto process = Run({"127.0.0.1:" + std::to_string(transfers.Port()), "get", "-r", "Files/Music",
                        local.string()});
    auto client = transfers.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake() && client->ServeLogin({}));

    auto request = client->ReadTransactionOfType(hl::TRAN_FOLDER_GET);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Fields().Text(hl::FIELD_FILE_NAME), "Music");
    ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x4242)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 400)
                                 .AddInt16(hl::FIELD_FOLDER_ITEM_COUNT, 3)));

    auto transfer = transfers.AcceptTransfer();
    ASSERT_TRUE(transfer);
    const std::string head = ReceiveExactly(*transfer, 18);
    ASSERT_EQ(head.size(), 18u);
    EXPECT_EQ(head.substr(0, 4), "HTXF");
    EXPECT_EQ(hl::GetU32(hl::AsBytes(head), 4), 0x4242u);
    EXPECT_EQ(head.substr(12), std::string("\0\x01\0\0\0\x03", 6));

    const auto send = [&](const std::string& bytes) {
        return transfer->Send(bytes.data(), bytes.size()) == ssize_t(bytes.size());
    };
    ASSERT_TRUE(send(Header(true, {"Sub"})));
    EXPECT_EQ(ReceiveExactly(*transfer, 2), std::string("\0\x03", 2));
    ASSERT_TRUE(send(Header(false, {"Sub", "a.txt"})));
    EXPECT_EQ(ReceiveExactly(*transfer, 2), std::string("\0\x01", 2));
    const std::string object = FakeTransferServer::DownloadObject("alpha");
    ASSERT_TRUE(send(FakeTransferServer::U32(uint32_t(object.size())) + object));
    EXPECT_EQ(ReceiveExactly(*transfer, 2), std::string("\0\x03", 2));
    ASSERT_TRUE(send(Header(false, {"b.txt"})));
    EXPECT_EQ(ReceiveExactly(*transfer, 2), std::string("\0\x03", 2)) << "not skipped";
    transfer->Close();

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadWhole(local / "Music" / "Sub" / "a.txt"), "alpha");
    EXPECT_EQ(ReadWhole(local / "Music" / "b.txt"), "kept");
    EXPECT_EQ(outcome.out.rfind("Downloaded " + (local / "Music").string() + ": ", 0), 0u)
        << outcome.out;
}

TEST_F(CliFolderTest, PutDashRUploadsTheTreeResumingAndSkippingAsTheServerSays)
{
    const fs::path music = local / "Music";
    fs::create_directories(music / "Sub" / "Deeper");
    std::ofstream(music / "Sub" / "a.txt") << "alpha";
    std::ofstream(music / "b.txt") << "the local copy";
    std::ofstream(music / "part.bin") << "Hello, world!";
    std::ofstream(root / "secret.txt") << "stays here";
    fs::create_symlink(root / "secret.txt", music / "link.txt");
    FakeTransferService service(transfers);
    service.AddFile("Music/b.txt", "the server's copy");
    service.AddPartial("Music/part.bin", "Hello, ");

    auto process = Run({"127.0.0.1:" + std::to_string(transfers.Port()), "put", "-r",
                        music.string() + "/", "Uploads"});
    auto client = transfers.Accept();
    ASSERT_TRUE(client && client->AcceptHandshake() && client->ServeLogin({}));
    auto request = client->ReadTransactionOfType(hl::TRAN_FOLDER_PUT);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Fields().Text(hl::FIELD_FILE_NAME), "Music");
    EXPECT_EQ(request->Fields().Integer(hl::FIELD_FOLDER_ITEM_COUNT), 5u);
    const auto served = service.Serve(*client, *request);
    ASSERT_TRUE(served.folderUpload);
    EXPECT_TRUE(served.folderUpload->complete);
    EXPECT_EQ(served.folderUpload->items,
              (std::vector<std::string>{"Music/Sub/", "Music/Sub/Deeper/", "Music/Sub/a.txt",
                                        "Music/b.txt", "Music/part.bin"}));

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(service.File("Music/Sub/a.txt"), "alpha");
    EXPECT_EQ(service.Folders().count("Music/Sub/Deeper"), 1u);
    EXPECT_EQ(service.File("Music/b.txt"), "the server's copy");
    EXPECT_EQ(served.folderUpload->sent.at("Music/part.bin"), "world!");
    EXPECT_EQ(service.File("Music/part.bin"), "Hello, world!");
    // The data that went: "alpha" and the rest of part.bin.
    EXPECT_EQ(outcome.out, "Uploaded " + music.string() + ": 11 bytes\n");
    EXPECT_NE(outcome.err.find("link.txt: is a link; links are not followed"), std::string::npos)
        << outcome.err;
}

TEST_F(CliFolderTest, PutDashRWantsAFolderAndNoLinkToOne)
{
    // Known before the server is bothered.
    std::ofstream(local / "plain.txt") << "x";
    fs::create_directory_symlink(local / "Music", local / "link");
    for (const char* name : {"plain.txt", "link", "missing"}) {
        auto process = Run({"127.0.0.1:" + std::to_string(transfers.Port()), "put", "-r",
                            (local / name).string()});
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("is not a folder that can be read; put without -r uploads"),
                  std::string::npos)
            << outcome.err;
    }
}

}  // namespace
