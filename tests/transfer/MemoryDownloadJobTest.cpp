// Bytes fetched into memory (a banner, a preview): exactly what the server sends for the size
// it granted, after the plain "HTXF" request; nothing more is taken, a short one is nothing,
// and no alert or sound is raised without an app target.

#include "FakeTransferServer.h"
#include "TransferInbox.h"

#include "transfer/MemoryDownloadJob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test::FakeTransferServer;
using test::TransferInbox;

constexpr uint32_t kRef = 0x0BADCAFE;

struct Case {
    const char* what;
    uint32_t size;
    size_t limit;
    std::string sent;  // what the server sends after the request, then it waits for the close
    bool closesEarly;
    hl::TransferResult result;
    std::string kept;
};

TEST(MemoryDownloadJob, KeepsExactlyTheGrantedBytesAndSaysNothing)
{
    const std::string picture(3000, '\x7F');
    const Case cases[] = {
        {"whole", 3000, 4096, picture, false, hl::TransferResult::Done, picture},
        {"what follows the data is left unread", 3000, 4096, picture + "rsrc header", false,
         hl::TransferResult::Done, picture},
        {"cut short", 3000, 4096, picture.substr(0, 1000), true, hl::TransferResult::Broken, ""},
        {"larger than the limit: not even asked for", 5000, 4096, "", false,
         hl::TransferResult::Failed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransferServer server;
        server.ReceiveRequest();
        if (!c.sent.empty()) server.Send(c.sent);
        if (!c.closesEarly) server.Hold();
        ASSERT_TRUE(server.Start());
        TransferInbox owner;
        hl::TransferJob::Params params;
        params.address = "127.0.0.1";
        params.port = server.ControlPort();
        params.ref = kRef;
        hl::MemoryDownloadJob job(params, c.size, c.limit, {{}, owner.Messenger(), {}});
        ASSERT_TRUE(job.Start());
        ASSERT_TRUE(owner.WaitFor(hl::MSG_TRANSFER_ENDED));
        EXPECT_EQ(job.Result(), c.result);
        const std::vector<uint8_t> bytes = job.TakeBytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.kept);
        if (c.result == hl::TransferResult::Failed) {
            EXPECT_FALSE(server.Accepted());
        } else {
            server.Stop();
            EXPECT_EQ(server.Received().substr(0, 16),
                      "HTXF" + FakeTransferServer::U32(kRef) + std::string(8, '\0'));
        }
        EXPECT_EQ(owner.All().size(), 1u) << "only its end, to its owner";
    }
}

}  // namespace
