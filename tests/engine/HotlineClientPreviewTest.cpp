// Previews from the engine to the bytes: the request carries the preview option and no resume
// record, its grant is fetched into memory and read as text or a picture whether the server
// honours the option (the bare data fork, then a header nothing counts) or ignores it (the
// whole flattened file); a refusal and silence reach the asker with its token and no alert.

#include "EngineHarness.h"
#include "FakeTransferService.h"
#include "WaitUntil.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "kit/AlertRequest.h"
#include "transfer/FilePreview.h"
#include "transfer/MemoryDownloadJob.h"
#include "transfer/TransferMessages.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

using kobtest::FakeHotlineConnection;
using kobtest::FakeTransferQuirks;
using kobtest::FakeTransferService;

// Chosen by the asker and handed back unchanged in the grant or the failure, which is how an
// answer finds its asker.
constexpr uint32_t kToken = 77;

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to listen before the engine logs in to it. A failed assertion in SetUp
        // keeps the test body from running, so the tests may use client without checking it.
        ASSERT_TRUE(server.Start(true));
        client = h.LogIn(server);
        ASSERT_TRUE(client);
    }

    void Ask(const std::string& name)
    {
        // Only posts the command. The caller must then read the request from client; a failed
        // assertion here leaves this helper but not the test that called it.
        ASSERT_TRUE(h.Post(
            kit::Message::Of(MSG_PREVIEW_GET, hl::PreviewGet{{hl::WireName{name, name}}, kToken})));
    }

    // The grant fetched as the windows fetch it.
    hl::FilePreview::Content Fetch(const hl::PreviewGrant& grant, const std::string& type)
    {
        auto owner = kobtest::MessageRecorder::Create();
        hl::TransferJob::Params params;
        params.address = grant.address;
        params.port = grant.port;
        params.ref = grant.ref;
        hl::MemoryDownloadJob job(params, uint32_t(grant.transferSize),
                                  size_t(hl::FilePreview::kMostFetched),
                                  {owner->Messenger(), owner->Messenger(), {}});
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(job.Start());
        // The job works in the background, so its result and bytes may be asked for only after
        // this message.
        EXPECT_TRUE(owner->Next(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), hl::TransferResult::Done);
        EXPECT_GE(owner->Count(hl::MSG_TRANSFER_ADVANCE), 1u) << "its progress is told";
        // The bytes are passed as they came, in either of the two forms, together with the file's
        // own size. DataOf has to reduce both to the data fork, so the checks in the test are the
        // same for each.
        return hl::FilePreview::Read(hl::FilePreview::DataOf(job.TakeBytes(), grant.fileSize), type,
                                     0);
    }

    // Members are destroyed in reverse order: first the connection, then the engine, and the
    // server last, so the engine never outlives the server it talks to.
    kobtest::FakeHotlineServer server;
    kobtest::EngineHarness h;
    std::unique_ptr<FakeHotlineConnection> client;
};

// Two server behaviours times two files make four previews over one login. The request must be the
// same in all of them, since the engine cannot know beforehand which kind of server it has.
TEST_F(PreviewTest, TextAndAPictureComeWhetherTheServerHonoursTheOptionOrNot)
{
    const std::string text = "First line\rSecond line\r";
    // The length 8 takes exactly the signature. The 300 bytes after it are no picture data, so
    // this passes only while the format is told from the signature without decoding.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(300, '\x01');
    for (const bool honours : {true, false}) {
        SCOPED_TRACE(honours ? "the bare data fork" : "the whole flattened file");
        FakeTransferQuirks quirks;
        quirks.previews = honours;
        FakeTransferService files(server, quirks);
        files.AddFile("notes.txt", text);
        files.AddFile("picture.png", png);
        for (const std::string name : {"notes.txt", "picture.png"}) {
            SCOPED_TRACE(name);
            Ask(name);
            auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
            ASSERT_TRUE(request);
            const auto fields = request->Fields();
            EXPECT_EQ(fields.Text(hl::FIELD_FILE_NAME), name);
            EXPECT_EQ(fields.Integer(hl::FIELD_TRANSFER_OPTIONS, 0), 2u);
            EXPECT_FALSE(fields.Has(hl::FIELD_RESUME_DATA));
            // Serving runs on its own thread because this one must take the grant and fetch the
            // bytes meanwhile. The references stay valid even if an assertion leaves early: the
            // future of std::async waits for its task when destroyed, and it goes before files and
            // request.
            auto served = std::async(std::launch::async, [&files, &request, this] {
                return files.Serve(*client, *request);
            });
            auto granted = h.App().Next(MSG_PREVIEW_GRANTED);
            ASSERT_TRUE(granted && granted->Body<hl::PreviewGrant>());
            const hl::PreviewGrant grant = *granted->Body<hl::PreviewGrant>();
            EXPECT_EQ(grant.token, kToken);
            EXPECT_EQ(grant.port, server.Port());
            const auto content = Fetch(grant, name == "notes.txt" ? "TEXT" : "PNGf");
            // Collected after the fetch, since the service can report success only once the
            // transfer has run.
            EXPECT_TRUE(served.get().served);
            if (name == "notes.txt") {
                EXPECT_EQ(content.kind, hl::FilePreview::Kind::Text);
                EXPECT_EQ(content.text, "First line\nSecond line\n");
            } else {
                EXPECT_EQ(content.kind, hl::FilePreview::Kind::Image);
                EXPECT_EQ(content.imageFormat, "PNG");
                // The signature holds CR LF, so this also shows that the line end conversion for
                // text leaves pictures untouched.
                EXPECT_EQ(std::string(content.bytes.begin(), content.bytes.end()), png);
            }
        }
    }
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.Tasks().Count(MSG_DOWNLOAD_GRANTED), 0u) << "a preview is no transfer row";
}

TEST_F(PreviewTest, ARefusalAndSilenceReachTheAskerWithoutAnAlert)
{
    FakeTransferService files(server);
    Ask("gone.txt");
    auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
    ASSERT_TRUE(request);
    // No file was added, so this only sends a refusal; no transfer follows and no second thread is
    // needed.
    files.Serve(*client, *request);
    auto failed = h.App().Next(MSG_PREVIEW_FAILED);
    ASSERT_TRUE(failed && failed->Body<hl::PreviewFailed>());
    EXPECT_EQ(failed->Body<hl::PreviewFailed>()->token, kToken);
    EXPECT_EQ(failed->Body<hl::PreviewFailed>()->text, "There is no such file.");

    Ask("never.txt");
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_FILE_GET));
    // The entry must exist before the clock moves. Otherwise its time limit could be counted from
    // the later time, and the advance would not reach it.
    ASSERT_TRUE(kobtest::WaitUntil([&] { return h.Engine().PendingEntryCount() == 1; }));
    h.Clock().Advance(hl::PreviewHandler::kReplyLimitSeconds + 1);
    failed = h.App().Next(MSG_PREVIEW_FAILED);
    ASSERT_TRUE(failed && failed->Body<hl::PreviewFailed>());
    EXPECT_EQ(failed->Body<hl::PreviewFailed>()->text, "the server does not answer this request");
    // The failure message may arrive a moment before the task is gone, so the count is awaited and
    // not read once.
    EXPECT_TRUE(kobtest::WaitUntil([&] { return h.Engine().PendingTaskCount() == 0; }));

    // Counted before the connection is dropped below, so it speaks for the refusal and the silence
    // only.
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);

    // One still waiting when the connection ends hears so.
    Ask("late.txt");
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_FILE_GET));
    // Destroying the server's end closes the connection while the request is still unanswered.
    client.reset();
    failed = h.App().Next(MSG_PREVIEW_FAILED);
    ASSERT_TRUE(failed && failed->Body<hl::PreviewFailed>());
    EXPECT_EQ(failed->Body<hl::PreviewFailed>()->text, "the connection was closed");
}

}  // namespace
