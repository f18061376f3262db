#include "EngineHarness.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/SessionMessages.h"
#include "store/HPrefs.h"

#include <unistd.h>

#include <atomic>

namespace kobtest {

namespace {

std::filesystem::path FreshFolder()
{
    static std::atomic<int> serial{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("kob-engine-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

EngineHarness::EngineHarness()
    : m_dir(FreshFolder()),
      m_prefs(std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, m_dir)),
      m_clock(std::make_shared<ManualClock>()),
      m_app(MessageRecorder::Create()),
      m_main(MessageRecorder::Create()),
      m_tasks(MessageRecorder::Create())
{
    m_engine = std::make_unique<HotlineClient>(
        *m_prefs,
        HotlineClient::Targets{m_app->Messenger(), m_main->Messenger(), m_tasks->Messenger()},
        m_clock);
    m_engine->Run();
}

EngineHarness::~EngineHarness()
{
    m_engine.reset();
    m_prefs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

bool EngineHarness::Post(kit::Message message)
{
    return m_engine->PostMessage(std::move(message));
}

bool EngineHarness::Connect(uint16_t port, const std::string& address)
{
    return Post(kit::Message::Of(H_CONNECT, hl::ConnectRequest{address, port}));
}

bool EngineHarness::ConnectTls(uint16_t port, bool acceptNew, const std::string& address)
{
    return Post(kit::Message::Of(H_CONNECT, hl::ConnectRequest{address, port, true, acceptNew}));
}

bool EngineHarness::Login(const std::string& login, const std::string& password,
                          const std::string& nick, int32_t icon)
{
    return Post(
        kit::Message::Of(H_LOGIN, hl::LoginRequest{login, password, nick, uint16_t(icon), false}));
}

std::unique_ptr<FakeHotlineConnection> EngineHarness::ConnectTo(FakeHotlineServer& server)
{
    if (!Connect(server.Port())) return nullptr;
    auto client = server.Accept();
    if (!client || !client->AcceptHandshake()) return nullptr;
    if (!m_app->Next(H_CONNECTED)) return nullptr;
    // A test that turned the keep-alive on may meet one between the requests it reads.
    if (m_prefs->GetBool("keep_alive")) client->Allow(hl::TRAN_KEEP_ALIVE);
    return client;
}

std::unique_ptr<FakeHotlineConnection> EngineHarness::LogIn(
    FakeHotlineServer& server, const FakeHotlineConnection::LoginScript& script,
    FakeHotlineConnection::LoginSeen* seen)
{
    auto client = ConnectTo(server);
    if (!client || !Login("guest", "", "N", 128)) return nullptr;
    auto served = client->ServeLogin(script);
    if (!served) return nullptr;
    if (seen) *seen = *served;
    if (script.loginError == 0 && !m_app->Next(H_SERVER_VERSION_RECEIVED)) return nullptr;
    return client;
}

}  // namespace kobtest
