// The server's banner in the engine: the offer (122) is passed on with a web address only, the
// request (212) carries no field, and the reply becomes the grant the application fetches
// with; a refusal or silence is told to nobody.

#include "EngineTestHelpers.h"

#include "engine/BannerMessages.h"

namespace {

TEST_F(EngineTest, TheBannerIsOfferedAskedForAndGrantedWithoutAnyAlert)
{
    LogIn();
    struct Offer {
        const char* url;
        const char* passed;
    };
    const Offer offers[] = {{"https://example.org/", "https://example.org/"},
                            {"javascript:alert(1)", ""},
                            {"file:///etc/passwd", ""},
                            {"http://a b/", ""}};
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.url);
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_SERVER_BANNER)
                                     .AddText(hl::FIELD_BANNER_TYPE, "JPEG")
                                     .AddText(hl::FIELD_BANNER_URL, o.url)));
        auto offer = h.App().Next(MSG_BANNER_OFFERED);
        ASSERT_TRUE(offer && offer->Body<hl::BannerOffer>());
        EXPECT_EQ(offer->Body<hl::BannerOffer>()->kind, "JPEG");
        EXPECT_EQ(offer->Body<hl::BannerOffer>()->url, o.passed);
    }

    ASSERT_TRUE(h.Post(kit::Message(MSG_BANNER_GET)));
    auto request = client->ReadTransactionOfType(hl::TRAN_DOWNLOAD_BANNER);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->Fields().Fields().empty());
    ASSERT_TRUE(client->Send(FakeHotlineConnection::Reply(request->Id())
                                 .AddInt32(hl::FIELD_TRANSFER_REF, 0x1234)
                                 .AddInt32(hl::FIELD_TRANSFER_SIZE, 5000)));
    auto grant = h.App().Next(MSG_BANNER_GRANTED);
    ASSERT_TRUE(grant && grant->Body<hl::BannerGrant>());
    EXPECT_EQ(grant->Body<hl::BannerGrant>()->ref, 0x1234u);
    EXPECT_EQ(grant->Body<hl::BannerGrant>()->size, 5000u);
    EXPECT_EQ(grant->Body<hl::BannerGrant>()->port, server.Port());
    EXPECT_EQ(grant->Body<hl::BannerGrant>()->address, "127.0.0.1");
    const size_t grants = h.App().Count(MSG_BANNER_GRANTED);

    // A server without one refuses: nothing is said.
    ASSERT_TRUE(h.Post(kit::Message(MSG_BANNER_GET)));
    request = client->ReadTransactionOfType(hl::TRAN_DOWNLOAD_BANNER);
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(request->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, "no banner")));
    // And one that never answers is given up quietly.
    ASSERT_TRUE(h.Post(kit::Message(MSG_BANNER_GET)));
    ASSERT_TRUE(client->ReadTransactionOfType(hl::TRAN_DOWNLOAD_BANNER));
    Sentinel();
    h.Clock().Advance(HotlineClient::kReplyLimitSeconds + 1);
    // The receive loop gives it up on one of its next passes.
    EXPECT_TRUE(kobtest::WaitUntil([&] { return h.Engine().PendingTaskCount() == 0; }));
    Sentinel("after");
    EXPECT_EQ(h.App().Count(kit::kAlertRequest), 0u);
    EXPECT_EQ(h.App().Count(MSG_BANNER_GRANTED), grants);
}

}  // namespace
