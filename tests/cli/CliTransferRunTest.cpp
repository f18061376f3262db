// get and put against the fake server and its transfer port: resume both ways, the server's
// queue, and what ends up where.

#include "CliRunFixture.h"
#include "FakeTransferServer.h"

#include "engine/ByteOrder.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "kit/NetEndpoint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using kobtest::ReadWhole;
namespace fs = std::filesystem;

namespace {

using F = FakeHotlineConnection;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Everything the peer sends until it closes, within the limit.
std::string ReadUntilClosed(kit::NetEndpoint& endpoint, std::chrono::milliseconds limit = 10s)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    while (std::chrono::steady_clock::now() < deadline) {
        if (!endpoint.WaitForData(100ms)) continue;
        const ssize_t n = endpoint.Receive(buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, size_t(n));
    }
    return received;
}

class CliTransferTest : public CliRunTest {
protected:
    void SetUp() override
    {
        CliRunTest::SetUp();
        ASSERT_TRUE(transfers.Start(true));
        local = root / "local";
        fs::create_directories(local);
    }

    std::string TransferAddress() const { return "127.0.0.1:" + std::to_string(transfers.Port()); }

    std::unique_ptr<FakeHotlineConnection> LogInThere()
    {
        auto client = transfers.Accept();
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return nullptr;
        return client;
    }

    // Answers the look at the parent folder that a download makes first: nothing there.
    static bool AnswerListing(FakeHotlineConnection& client)
    {
        auto listing = client.ReadTransactionOfType(hl::TRAN_FILE_LIST);
        return listing && client.Send(F::Reply(listing->Id()));
    }

    FakeHotlineServer transfers;  // with its transfer port
    fs::path local;
};

TEST_F(CliTransferTest, GetContinuesAPartialFileAfterWaitingInTheQueue)
{
    WriteFile(local / "hello.txt", "Hello, ");
    auto process = Run({TransferAddress(), "get", "Files/hello.txt", local.string()});
    auto client = LogInThere();
    ASSERT_TRUE(client);

    ASSERT_TRUE(AnswerListing(*client));
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
    ASSERT_TRUE(request);
    const auto fields = request->Fields();
    EXPECT_EQ(fields.Text(hl::FIELD_FILE_NAME), "hello.txt");
    const kobtest::WireField* resume = fields.Find(hl::FIELD_RESUME_DATA);
    ASSERT_TRUE(resume);
    // The local file's 7 bytes are the data fork offset.
    EXPECT_EQ(hl::ReadResumeDataOffset(resume->data), 7u);
    ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x1234)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 6)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 2)));
    // Nobody comes to the transfer port before the queue lets them.
    EXPECT_FALSE(transfers.AcceptTransfer(300ms));
    ASSERT_TRUE(client->Send(F::Unsolicited(hl::TRAN_QUEUE_UPDATE)
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x1234)
                                 .AddInt16(hl::FIELD_QUEUE_POSITION, 0)));

    auto transfer = transfers.AcceptTransfer();
    ASSERT_TRUE(transfer);
    hl::Bytes head(16);
    size_t got = 0;
    while (got < head.size() && transfer->WaitForData(5000ms)) {
        const ssize_t n = transfer->Receive(head.data() + got, head.size() - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ASSERT_EQ(got, 16u);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "HTXF");
    EXPECT_EQ(hl::GetU32(head, 4), 0x1234u);
    const std::string object = test::FakeTransferServer::DownloadObject("world!");
    ASSERT_EQ(transfer->Send(object.data(), object.size()), ssize_t(object.size()));
    transfer->Close();

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadWhole(local / "hello.txt"), "Hello, world!");
    EXPECT_EQ(outcome.out, "Downloaded " + (local / "hello.txt").string() + ": 6 bytes\n");
    EXPECT_NE(outcome.err.find("waiting in the server's queue at position 2"), std::string::npos)
        << outcome.err;
}

TEST_F(CliTransferTest, AGetCutShortIsAFailureThatKeepsWhatArrived)
{
    auto process = Run({TransferAddress(), "get", "song.mp3", local.string()});
    auto client = LogInThere();
    ASSERT_TRUE(client);
    ASSERT_TRUE(AnswerListing(*client));
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 5)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 10)));
    auto transfer = transfers.AcceptTransfer();
    ASSERT_TRUE(transfer);
    const std::string cut = test::FakeTransferServer::DownloadObjectHead(10) + "abcd";
    ASSERT_EQ(transfer->Send(cut.data(), cut.size()), ssize_t(cut.size()));
    ReadUntilClosed(*transfer, 300ms);
    transfer->Close();

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 9);
    EXPECT_NE(outcome.err.find("kobaltrine-cli: The connection broke after 4 of 10 bytes had "
                               "arrived."),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadWhole(local / "song.mp3.hpf"), "abcd");
    EXPECT_FALSE(fs::exists(local / "song.mp3")) << "not whole, so not under its own name";
}

TEST_F(CliTransferTest, PutContinuesWhereTheServersCopyEnds)
{
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
    const fs::path file = local / "data.bin";
    WriteFile(file, data);
    auto process = Run({"--resume", TransferAddress(), "put", file.string(), "Uploads"});
    auto client = LogInThere();
    ASSERT_TRUE(client);

    // Asked to resume, the server says where its copy ends.
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_PUT);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Fields().Text(hl::FIELD_FILE_NAME), "data.bin");
    EXPECT_EQ(request->Fields().Integer(hl::FIELD_TRANSFER_OPTIONS), 1u);
    EXPECT_EQ(request->Fields().Integer(hl::FIELD_TRANSFER_SIZE), hl::UploadObjectSize(8, 1000));
    ASSERT_TRUE(client->Send(F::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x99)
                                 .AddBytes(hl::FIELD_RESUME_DATA, hl::EncodeResumeRecord(400, 0))));

    auto transfer = transfers.AcceptTransfer();
    ASSERT_TRUE(transfer);
    const std::string received = ReadUntilClosed(*transfer);
    ASSERT_GT(received.size(), 16u + 600u);
    EXPECT_EQ(received.substr(0, 4), "HTXF");
    // What the server lacks, and nothing more.
    EXPECT_EQ(received.substr(received.size() - 600), data.substr(400));

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Uploaded " + file.string() + ": 600 bytes\n");
}

TEST_F(CliTransferTest, PutOfAFileThatIsNotThereFailsBeforeConnecting)
{
    auto process = Run({TransferAddress(), "put", (local / "missing.bin").string()});
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              "kobaltrine-cli: cannot read the file " + (local / "missing.bin").string() + "\n");
    EXPECT_FALSE(transfers.Accept(100ms));
}

}  // namespace
