// get and put against a fake server that behaves as real ones do: integers of every width, a
// resume whose fork header gives the whole length, a server that takes any field 204 as a
// resume and then never answers, one that refuses a name it holds, one that reads as many forks
// as the upload announces; and a folder asked for as a file.

#include "CliRunFixture.h"
#include "FakeFileTree.h"
#include "FakeTransferService.h"

#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using kobtest::CliRunTest;
using kobtest::FakeFileTree;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using kobtest::FakeTransferQuirks;
using kobtest::FakeTransferService;
using kobtest::ReadWhole;
namespace fs = std::filesystem;

namespace {

using F = FakeHotlineConnection;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class CliQuirksTest : public CliRunTest {
protected:
    void SetUp() override
    {
        CliRunTest::SetUp();
        ASSERT_TRUE(transfers.Start(true));
        local = root / "local";
        fs::create_directories(local);
    }

    std::string At() const { return "127.0.0.1:" + std::to_string(transfers.Port()); }

    std::unique_ptr<FakeHotlineConnection> LogInThere()
    {
        auto client = transfers.Accept();
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return nullptr;
        return client;
    }

    // Answers the look at the parent folder that a download makes first.
    static bool AnswerListing(FakeHotlineConnection& client, const FakeFileTree::Node& row)
    {
        auto listing = client.ReadTransactionOfType(hl::TRAN_FILE_LIST);
        return listing && client.Send(F::Reply(listing->Id())
                                          .AddBytes(hl::FIELD_FOLDER_ENTRY,
                                                    FakeFileTree::EntryRecord(row, false)));
    }

    static FakeFileTree::Node FileRow(const std::string& name, uint32_t size)
    {
        FakeFileTree::Node row;
        row.name = name;
        row.type = "TEXT";
        row.creator = "ttxt";
        row.size = size;
        return row;
    }

    FakeHotlineServer transfers;  // with its transfer port
    fs::path local;
};

TEST_F(CliQuirksTest, ADownloadThatEndsShortOfTheListedSizeFailsAndKeepsItsFile)
{
    // The listing says 13 bytes; the file the server sends has 10.
    FakeTransferService service(transfers, {});
    service.AddFile("hello.txt", "Hello, wor");
    auto process = Run({At(), "get", "hello.txt", local.string()});
    auto client = LogInThere();
    ASSERT_TRUE(client);
    ASSERT_TRUE(AnswerListing(*client, FileRow("hello.txt", 13)));
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
    ASSERT_TRUE(request);
    EXPECT_TRUE(service.Serve(*client, *request).served);
    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_NE(outcome.status, 0) << outcome.out;
    EXPECT_EQ(outcome.out.find("Downloaded"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("the server gives the file's size as 13 bytes"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadWhole(local / "hello.txt.hpf"), "Hello, wor") << "kept for a later resume";
    EXPECT_FALSE(fs::exists(local / "hello.txt"));
}

TEST_F(CliQuirksTest, GetReadsEveryIntegerWidthAndAResumeGivenAsTheWholeLength)
{
    const std::string whole = "Hello, world!";
    struct Case {
        const char* what;
        FakeTransferQuirks quirks;
        std::string held;  // what the local copy has before
    } const cases[] = {
        {"2-byte integers", {.integerWidth = 2}, ""},
        {"4-byte integers", {.integerWidth = 4}, ""},
        {"8-byte integers", {.integerWidth = 8}, ""},
        {"a resume as the protocol says", {}, "Hello, "},
        // phxd: fork, 207 and 108 all count what is still to come.
        {"a resume whose 207 names the rest", {.fileSizeIsRestOnResume = true}, "Hello, "},
        {"a resume with the whole length, 108 tells the rest",
         {.wholeLengthOnResume = true, .sendFileSize = false},
         "Hello, "},
        {"a resume with the whole length, 8-byte integers and 207",
         {.integerWidth = 8, .wholeLengthOnResume = true},
         "Hello, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = local / "hello.txt";
        fs::remove(file);
        if (!c.held.empty()) WriteFile(file, c.held);
        FakeTransferService service(transfers, c.quirks);
        service.AddFile("hello.txt", whole);

        auto process = Run({At(), "get", "hello.txt", local.string()});
        auto client = LogInThere();
        ASSERT_TRUE(client);
        ASSERT_TRUE(AnswerListing(*client, FileRow("hello.txt", uint32_t(whole.size()))));
        auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
        ASSERT_TRUE(request);
        // The server keeps the connection open until the client closes it: a client that
        // waited for more than the rest would sit there.
        const auto served = service.Serve(*client, *request);
        EXPECT_TRUE(served.served);

        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadWhole(file), whole);
        EXPECT_EQ(outcome.out, "Downloaded " + file.string() + ": " +
                                   std::to_string(whole.size() - c.held.size()) + " bytes\n");
    }
}

TEST_F(CliQuirksTest, PutAnnouncesTwoForksAndDescribesTheFileWithoutAskingToResume)
{
    const fs::path file = local / "notes.txt";
    const std::string content(5000, 'n');
    WriteFile(file, content);
    // Mid-September 2020 as the modification time.
    const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    FakeTransferService service(transfers,
                                {.anyOptionMeansResume = true, .readAnnouncedForks = true});

    auto process = Run({At(), "put", file.string()});
    auto client = LogInThere();
    ASSERT_TRUE(client);
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_PUT);
    ASSERT_TRUE(request);
    const auto fields = request->Fields();
    EXPECT_FALSE(fields.Has(hl::FIELD_TRANSFER_OPTIONS)) << "204 goes only with a resume";
    // The whole object: header, "INFO" fork with the name, "DATA" fork header, the data.
    EXPECT_EQ(fields.Integer(hl::FIELD_TRANSFER_SIZE), 24u + 16u + 74u + 9u + 16u + 5000u);
    const auto served = service.Serve(*client, *request);
    ASSERT_TRUE(served.upload);
    const auto& upload = *served.upload;
    EXPECT_EQ(upload.forkCount, 2);
    EXPECT_TRUE(upload.complete) << "the server waited for a fork that never came";
    EXPECT_EQ(upload.name, fields.Text(hl::FIELD_FILE_NAME));
    EXPECT_EQ(upload.type, "TEXT");
    EXPECT_EQ(upload.creator, "????");
    EXPECT_EQ(upload.modified, kobtest::WireBytes({0x07, 0xE4, 0, 0, 0x01, 0x52, 0x2F, 0x00}));
    ASSERT_EQ(upload.created.size(), 8u);
    const unsigned createdYear = unsigned(upload.created[0]) << 8 | upload.created[1];
    EXPECT_GE(createdYear, 2020u) << "not the placeholder year";
    EXPECT_EQ(service.File("notes.txt"), content);

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Uploaded " + file.string() + ": 5000 bytes\n");
}

TEST_F(CliQuirksTest, UploadsEndAsTheServersAnswerSays)
{
    const std::string whole(3000, 'w');
    struct Case {
        const char* what;
        FakeTransferQuirks quirks;
        bool resume;          // put --resume
        std::string partial;  // what the server holds of an upload that broke off
        bool exists;          // a whole file of that name is there
        int status;
        std::string err;   // a part of the error text
        std::string held;  // what the server holds after
    } const cases[] = {
        {"asked to resume with no partial copy, the server never answers",
         {.anyOptionMeansResume = true},
         true,
         "",
         false,
         7,
         "the server does not answer this request",
         ""},
        {"a name the server holds",
         {.refuseExisting = true},
         false,
         "",
         true,
         6,
         "File already exists.",
         "old"},
        {"asked to resume, the server goes on from its copy",
         {.anyOptionMeansResume = true},
         true,
         whole.substr(0, 1000),
         false,
         0,
         "",
         whole},
    };
    const fs::path file = local / "data.bin";
    WriteFile(file, whole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransferService service(transfers, c.quirks);
        if (!c.partial.empty()) service.AddPartial("data.bin", c.partial);
        if (c.exists) service.AddFile("data.bin", "old");
        std::vector<std::string> args = {"--timeout", "2", At(), "put", file.string()};
        if (c.resume) args.insert(args.begin(), "--resume");
        const auto started = std::chrono::steady_clock::now();
        auto process = Run(args);
        auto client = LogInThere();
        ASSERT_TRUE(client);
        auto request = client->ReadTransactionOfType(hl::TRAN_FILE_PUT);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Fields().Has(hl::FIELD_TRANSFER_OPTIONS), c.resume);
        const auto served = service.Serve(*client, *request);
        EXPECT_EQ(served.served, c.status == 0);

        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
        // Nothing came to the transfer port but what was granted.
        EXPECT_FALSE(transfers.AcceptTransfer(50ms));
        EXPECT_EQ(service.File("data.bin").value_or(""), c.held);
        if (c.status == 0) {
            EXPECT_EQ(outcome.out, "Uploaded " + file.string() + ": 2000 bytes\n");
        }
    }
}

TEST_F(CliQuirksTest, AFolderAskedForAsAFileIsRefusedHere)
{
    auto process = Run({At(), "get", "Music", local.string()});
    auto client = LogInThere();
    ASSERT_TRUE(client);
    FakeFileTree::Node folder;
    folder.name = "Music";
    folder.size = 12;  // items
    ASSERT_TRUE(AnswerListing(*client, folder));

    const auto outcome = process->Wait();
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("\"Music\" is a folder; get -r downloads a whole folder"),
              std::string::npos)
        << outcome.err;
    EXPECT_FALSE(client->ReadTransactionOfType(hl::TRAN_FILE_GET, 300ms)) << "asked as a file";
    EXPECT_TRUE(fs::is_empty(local)) << "something was left behind";
}

}  // namespace

namespace {

TEST_F(CliQuirksTest, CatPrintsTextWhetherTheServerHonoursThePreviewOptionAndRefusesTheRest)
{
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x03');
    struct Case {
        const char* what;
        bool previews;
        std::string data;
        uint32_t listed;  // the size the listing gives
        int status;
        std::string out;
        const char* err;
    } const cases[] = {
        {"the bare data fork", true, "Hello\rworld\r", 12, 0, "Hello\nworld\n", ""},
        {"the whole flattened file", false, "Hello\rworld\r", 12, 0, "Hello\nworld\n", ""},
        {"a picture", true, png, uint32_t(png.size()), 10, "", "is not text (a PNG picture)"},
        {"larger than it prints: not even asked for", true, "", 9u << 20, 10, "",
         "is 9437184 bytes, more than the 8388608 cat prints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransferService service(transfers, {.previews = c.previews});
        service.AddFile("notes.txt", c.data);
        auto process = Run({At(), "cat", "notes.txt"});
        auto client = LogInThere();
        ASSERT_TRUE(client);
        ASSERT_TRUE(AnswerListing(*client, FileRow("notes.txt", c.listed)));
        if (!c.data.empty()) {
            auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
            ASSERT_TRUE(request);
            EXPECT_EQ(request->Fields().Integer(hl::FIELD_TRANSFER_OPTIONS, 0), 2u);
            EXPECT_TRUE(service.Serve(*client, *request).served);
        }
        const auto outcome = process->Wait();
        ASSERT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        EXPECT_TRUE(fs::is_empty(local)) << "nothing is written";
    }
}

}  // namespace
