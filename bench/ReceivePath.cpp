// The receive path of the engine: how many transactions per second (and MB/s) the receive
// thread gathers, parses and posts, against the same bytes merely read from a loopback socket.
// Two streams: public chat lines, and user list replies of 300 entries each.

#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/SessionMessages.h"
#include "engine/UserMessages.h"
#include "kit/NetEndpoint.h"
#include "kit/NetListener.h"
#include "store/HPrefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using kobtest::FakeHotlineConnection;
using kobtest::FakeHotlineServer;

namespace {

constexpr int kChatBatch = 2000;
constexpr int kListBatch = 20;
constexpr int kUsersPerList = 300;
constexpr auto kWait = std::chrono::seconds(20);

// Counts what the engine posts; a waiter learns when enough has arrived.
class CountingTarget : public kit::MessageTarget {
public:
    explicit CountingTarget(uint32_t watched) : m_watched(watched) {}

    bool Deliver(kit::Message message) override
    {
        if (message.what == H_CONNECTED) m_connected = true;
        if (message.what != m_watched) return true;
        // A user list comes as one message naming every user.
        const auto* list = message.Body<hl::UserList>();
        const uint64_t each = std::max<uint64_t>(1, list ? list->users.size() : 0);
        const uint64_t n = m_count.fetch_add(each) + each;
        if (n >= m_goal.load()) {
            std::lock_guard guard(m_lock);
            m_reached.notify_all();
        }
        return true;
    }

    bool WaitForConnected()
    {
        for (int i = 0; i < 5000 && !m_connected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_connected;
    }

    void SetGoal(uint64_t more) { m_goal = m_count.load() + more; }
    bool WaitForGoal()
    {
        std::unique_lock guard(m_lock);
        return m_reached.wait_for(guard, kWait, [this] { return m_count >= m_goal; });
    }

private:
    uint32_t m_watched;
    std::atomic<bool> m_connected{false};
    std::atomic<uint64_t> m_count{0};
    std::atomic<uint64_t> m_goal{~uint64_t(0)};
    std::mutex m_lock;
    std::condition_variable m_reached;
};

hl::Bytes ChatStream(int count)
{
    hl::Bytes out;
    for (int i = 0; i < count; ++i) {
        const std::string line = "\r         Alice:  line " + std::to_string(i) +
                                 " of a chat that goes on for quite a while";
        const auto t = FakeHotlineConnection::Unsolicited(hl::TRAN_CHAT_RECEIVED)
                           .AddText(hl::FIELD_DATA, line)
                           .Build();
        out.insert(out.end(), t->begin(), t->end());
    }
    return out;
}

hl::Bytes UserListStream(uint32_t firstId, int count)
{
    hl::Bytes out;
    for (int i = 0; i < count; ++i) {
        auto reply = FakeHotlineConnection::Reply(firstId + uint32_t(i));
        for (int u = 0; u < kUsersPerList; ++u) {
            reply.AddBytes(hl::FIELD_USER_ENTRY,
                           FakeHotlineConnection::UserEntry(uint16_t(u + 1), uint16_t(128 + u % 60),
                                                            uint16_t(u % 4),
                                                            "user number " + std::to_string(u)));
        }
        const auto t = reply.Build();
        out.insert(out.end(), t->begin(), t->end());
    }
    return out;
}

// One engine logged in to the fake server, kept for the whole run.
struct LoggedInEngine {
    std::filesystem::path dir;
    std::unique_ptr<HPrefs> prefs;
    std::shared_ptr<CountingTarget> chats = std::make_shared<CountingTarget>(H_CHAT_RECEIVED);
    std::shared_ptr<CountingTarget> users = std::make_shared<CountingTarget>(H_USER_ADDED);
    std::shared_ptr<CountingTarget> tasks = std::make_shared<CountingTarget>(0);
    FakeHotlineServer server;
    std::unique_ptr<HotlineClient> engine;
    std::unique_ptr<FakeHotlineConnection> client;
    uint32_t nextReplyId = 1000000;

    LoggedInEngine()
    {
        dir = std::filesystem::temp_directory_path() / ("kob-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, dir);
        engine = std::make_unique<HotlineClient>(
            *prefs, HotlineClient::Targets{kit::Messenger(chats), kit::Messenger(users),
                                           kit::Messenger(tasks)});
        engine->Run();
        if (!server.Start()) Fail("no server");
        engine->PostMessage(kit::Message::Of(
            H_CONNECT, hl::ConnectRequest{FakeHotlineServer::kAddress, server.Port()}));
        client = server.Accept();
        if (!client || !client->AcceptHandshake()) Fail("no handshake");
        if (!chats->WaitForConnected()) Fail("not connected");
        hl::LoginRequest login;
        login.nick = "bench";
        login.icon = 128;
        engine->PostMessage(kit::Message::Of(H_LOGIN, login));
        if (!client->ServeLogin({})) Fail("no login");
    }

    ~LoggedInEngine()
    {
        engine.reset();
        prefs.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "ReceivePath: %s\n", what);
        std::exit(1);
    }
};

LoggedInEngine& Engine()
{
    static LoggedInEngine engine;
    return engine;
}

void Report(benchmark::State& state, size_t transactions, size_t bytes)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(transactions));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_EngineChatStream(benchmark::State& state)
{
    LoggedInEngine& e = Engine();
    const hl::Bytes stream = ChatStream(kChatBatch);
    for (auto _ : state) {
        e.chats->SetGoal(kChatBatch);
        if (!e.client->Send(stream) || !e.chats->WaitForGoal()) {
            state.SkipWithError("the engine did not deliver the chat lines");
            break;
        }
    }
    Report(state, kChatBatch, stream.size());
}
BENCHMARK(BM_EngineChatStream)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EngineUserListStream(benchmark::State& state)
{
    LoggedInEngine& e = Engine();
    for (auto _ : state) {
        state.PauseTiming();
        const uint32_t first = e.nextReplyId;
        e.nextReplyId += kListBatch;
        // Each reply needs a request waiting for it.
        for (int i = 0; i < kListBatch; ++i) {
            e.engine->AddTaskList(first + uint32_t(i), TASK_USER_LIST);
        }
        const hl::Bytes stream = UserListStream(first, kListBatch);
        e.users->SetGoal(uint64_t(kListBatch) * kUsersPerList);
        state.ResumeTiming();
        if (!e.client->Send(stream) || !e.users->WaitForGoal()) {
            state.SkipWithError("the engine did not deliver the user lists");
            break;
        }
    }
    Report(state, kListBatch, UserListStream(0, kListBatch).size());
}
BENCHMARK(BM_EngineUserListStream)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same bytes read by a plain loop from a loopback socket, nothing parsed.
void RawRead(benchmark::State& state, const hl::Bytes& stream, size_t transactions)
{
    kit::NetListener listener;
    if (!listener.Listen("127.0.0.1", 0)) {
        state.SkipWithError("no listener");
        return;
    }
    kit::NetEndpoint writer;
    if (!writer.Connect("127.0.0.1", listener.Port(), std::chrono::seconds(5))) {
        state.SkipWithError("no connection");
        return;
    }
    auto reader = listener.Accept(std::chrono::seconds(5));
    if (!reader) {
        state.SkipWithError("no accept");
        return;
    }
    std::vector<uint8_t> buffer(64 * 1024);
    for (auto _ : state) {
        std::thread sending([&] { writer.Send(stream.data(), stream.size()); });
        size_t got = 0;
        while (got < stream.size()) {
            if (!reader->WaitForData(std::chrono::milliseconds(50))) continue;
            const ssize_t n = reader->Receive(buffer.data(), buffer.size());
            if (n <= 0) break;
            got += size_t(n);
        }
        sending.join();
        benchmark::DoNotOptimize(got);
    }
    Report(state, transactions, stream.size());
}

void BM_RawSocketChatStream(benchmark::State& state)
{
    RawRead(state, ChatStream(kChatBatch), kChatBatch);
}
BENCHMARK(BM_RawSocketChatStream)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RawSocketUserListStream(benchmark::State& state)
{
    RawRead(state, UserListStream(1, kListBatch), kListBatch);
}
BENCHMARK(BM_RawSocketUserListStream)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
