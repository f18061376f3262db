#pragma once

#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"
#include "ManualClock.h"
#include "MessageRecorder.h"

#include "kit/Message.h"

#include <filesystem>
#include <memory>
#include <string>

class HPrefs;
class HotlineClient;

namespace kobtest {

// A running engine over a settings store of its own (in a fresh temporary folder), a clock the
// test moves, and recorders in place of the application, the main window and the transfer
// list window. The engine goes first when the harness ends.
class EngineHarness {
public:
    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    HPrefs& Prefs() { return *m_prefs; }
    HotlineClient& Engine() { return *m_engine; }
    ManualClock& Clock() { return *m_clock; }
    MessageRecorder& App() { return *m_app; }
    MessageRecorder& Main() { return *m_main; }
    MessageRecorder& Tasks() { return *m_tasks; }

    bool Post(kit::Message message);
    // Asks the engine to connect (H_CONNECT with "address" and "port").
    bool Connect(uint16_t port, const std::string& address = FakeHotlineServer::kAddress);
    // The same over TLS ("tls", and "accept_new_certificate" when acceptNew).
    bool ConnectTls(uint16_t port, bool acceptNew = false,
                    const std::string& address = FakeHotlineServer::kAddress);
    // Asks the engine to log in (H_LOGIN).
    bool Login(const std::string& login, const std::string& password, const std::string& nick,
               int32_t icon);

    // Connect, accept the client and answer its handshake, and wait for H_CONNECTED.
    std::unique_ptr<FakeHotlineConnection> ConnectTo(FakeHotlineServer& server);
    // ConnectTo, then log in as "guest"/"N"/128 and let the server answer by the script; waits
    // for the server version event when the login is accepted.
    std::unique_ptr<FakeHotlineConnection> LogIn(
        FakeHotlineServer& server, const FakeHotlineConnection::LoginScript& script = {},
        FakeHotlineConnection::LoginSeen* seen = nullptr);

private:
    std::filesystem::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<MessageRecorder> m_app;
    std::shared_ptr<MessageRecorder> m_main;
    std::shared_ptr<MessageRecorder> m_tasks;
    std::unique_ptr<HotlineClient> m_engine;
};

}  // namespace kobtest
