// The control connection through a SOCKS5 firewall: the engine's part of it (the exchange
// itself is tested with the connector).

#include "EngineTestHelpers.h"
#include "FakeSocks5Proxy.h"
#include "TypedMessages.h"

namespace {

void UseFirewall(HPrefs& prefs, uint16_t port)
{
    prefs.SetData("sock5", true);
    prefs.SetData("firewall", "127.0.0.1");
    prefs.SetData("firewall_port", int32_t(port));
}

TEST_F(EngineTest, ConnectsThroughTheFirewallWhenAskedTo)
{
    test::FakeSocks5Proxy proxy({}, FakeHotlineServer::kAddress, server.Port());
    ASSERT_TRUE(proxy.Start());
    UseFirewall(h.Prefs(), proxy.Port());

    LogIn();
    ASSERT_TRUE(proxy.WaitForConnections(1, 5s));
    hl::Bytes expected = Hex("05 01 00 01 7F 00 00 01");
    hl::PutU16(expected, server.Port());
    EXPECT_EQ(ToHex(proxy.Records()[0].connect), ToHex(expected));
}

TEST_F(EngineTest, FirewallRefusalAlertsAndClosesTheEngine)
{
    test::FakeSocks5Proxy::Behaviour refuse;
    refuse.connectCode = 5;
    test::FakeSocks5Proxy proxy(refuse, FakeHotlineServer::kAddress, server.Port());
    ASSERT_TRUE(proxy.Start());
    UseFirewall(h.Prefs(), proxy.Port());

    ASSERT_TRUE(h.Connect(server.Port()));
    ExpectAlert("SOCKS5 Error", "Firewall connect FAILED.");
    EXPECT_TRUE(h.Tasks().WaitForCount(MSG_TASK_REMOVE_ALL, 4));  // the engine closed as well
    EXPECT_TRUE(testing_support::ConnectFailed(h.Tasks().All().back()));
    EXPECT_EQ(h.App().Count(H_CONNECTED), 0u);
    EXPECT_FALSE(server.Accept(100ms)) << "the server was reached around the firewall";
}

}  // namespace
