// Text the server sends is shown in the user's wire encoding, not as raw bytes: checked with an
// encoding other than UTF-8, whose bytes would show as garbage if a conversion were left out.

#include "EngineTestHelpers.h"

#include "store/TextUtils.h"

namespace {

const std::string kWire = "\xf0\xd2\xc9\xd7\xc5\xd4";  // "Привет" in KOI8-R
const std::string kShown = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";

class EngineEncodingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        h.Prefs().SetData("encoding", TextUtils::EncodingValueForLabel("KOI8-R"));
    }
};

TEST_F(EngineEncodingTest, ServerNameAndErrorRepliesAreConverted)
{
    FakeHotlineConnection::LoginScript script;
    script.serverName = kWire;
    LogIn(script);
    EXPECT_EQ(h.Engine().ServerName(), kShown);

    kit::Message ask(MSG_USER_GET_INFO);
    ask.AddInt32("sock", 99);
    ASSERT_TRUE(h.Post(ask));
    auto request = client->ReadTransaction();
    ASSERT_TRUE(request);
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Reply(request->Id(), 1).AddText(hl::FIELD_ERROR_TEXT, kWire)));
    ExpectAlert("Error", kShown);
}

TEST_F(EngineEncodingTest, ALoginRefusalIsConverted)
{
    FakeHotlineConnection::LoginScript script;
    script.loginError = 1;
    script.errorText = kWire;
    LogIn(script);
    ExpectAlert("Error", kShown);
}

TEST_F(EngineEncodingTest, TheServersGoodbyeIsConverted)
{
    LogIn();
    ASSERT_TRUE(client->Send(
        FakeHotlineConnection::Unsolicited(hl::TRAN_SERVER_QUIT).AddText(hl::FIELD_DATA, kWire)));
    ExpectAlert("Message", "Server will stop services\n" + kShown);
}

}  // namespace
