#pragma once

#include "EngineHarness.h"
#include "FakeHotlineServer.h"
#include "HexBytes.h"
#include "TypedMessages.h"
#include "WaitUntil.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/UserMessages.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace std::chrono_literals;
using kobtest::EngineHarness;
using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;
using testing_support::BodyOf;

// A running engine, a fake server on loopback, and the server's side of the current client.
// The engine ends before the server does.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    // Logs in with the default script (or the one given) and keeps the server's side in client.
    void LogIn(const FakeHotlineConnection::LoginScript& script = {})
    {
        client = h.LogIn(server, script);
        ASSERT_TRUE(client) << "the login did not complete";
    }

    // True once the engine has let go of its connection (within the usual bound).
    bool EngineLetGo()
    {
        return kobtest::WaitUntil([this] { return !h.Engine().isConnected(); });
    }

    // The next alert the engine asked the application to show.
    void ExpectAlert(const std::string& title, const std::string& text,
                     kit::AlertKind kind = kit::AlertKind::Stop)
    {
        auto alert = h.App().Next(kit::kAlertRequest);
        ASSERT_TRUE(alert) << "no alert came; expected \"" << text << "\"";
        EXPECT_EQ(kit::AlertOf(*alert).title, title);
        EXPECT_EQ(kit::AlertOf(*alert).text, text);
        EXPECT_EQ(kit::AlertOf(*alert).kind, kind);
    }

    // Sends a public chat line and waits until the engine has passed it on: whatever the
    // server sent before it has then been handled too.
    void Sentinel(const std::string& text = "sentinel")
    {
        ASSERT_TRUE(client->Send(FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                                     .AddText(hl::FIELD_DATA, text)));
        for (;;) {
            auto chat = h.App().Next(H_CHAT_RECEIVED);
            ASSERT_TRUE(chat) << "the sentinel chat line did not arrive";
            if (BodyOf<hl::ChatReceived>(*chat).text == text) return;
        }
    }

    // The codes the application received after the given position.
    std::vector<uint32_t> AppCodesSince(size_t start)
    {
        const auto codes = h.App().Codes();
        return {codes.begin() + long(std::min(start, codes.size())), codes.end()};
    }

    FakeHotlineServer server;
    EngineHarness h;
    std::unique_ptr<FakeHotlineConnection> client;
};
