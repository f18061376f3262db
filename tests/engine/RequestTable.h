#pragma once

// Commands posted to the engine and the exact requests the server must receive for them.

#include "EngineTestHelpers.h"
#include "TypedMessages.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

struct RequestCase {
    const char* name;
    kit::Message command;
    hl::Bytes expected;  // id left as 0; empty: the command must send nothing
};

inline kit::Message Command(uint32_t what, const std::function<void(kit::Message&)>& fill)
{
    kit::Message m(what);
    fill(m);
    return m;
}

// Expected bytes with the transaction id of the received copy put in.
inline hl::Bytes WithId(hl::Bytes expected, uint32_t id)
{
    expected[4] = uint8_t(id >> 24);
    expected[5] = uint8_t(id >> 16);
    expected[6] = uint8_t(id >> 8);
    expected[7] = uint8_t(id);
    return expected;
}

// Posts each command and checks what the server reads. A command that must send nothing is
// followed by a chat line, which has to be the next thing that arrives.
inline void ExpectRequests(EngineHarness& h, FakeHotlineConnection& client,
                           std::initializer_list<RequestCase> cases)
{
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(h.Post(c.command));
        if (c.expected.empty()) {
            ASSERT_TRUE(h.Post(kit::Message::Of(H_SEND_CHAT, hl::SendChat{"marker", false})));
            auto next = client.ReadTransaction();
            ASSERT_TRUE(next);
            EXPECT_EQ(next->Type(), hl::TRAN_CHAT_SEND) << "the command sent a request";
            EXPECT_EQ(next->Fields().Text(hl::FIELD_DATA), "marker");
            continue;
        }
        auto request = client.ReadTransaction();
        ASSERT_TRUE(request);
        EXPECT_EQ(ToHex(request->bytes), ToHex(WithId(c.expected, request->Id())));
    }
}

// The progress row messages ('MADD', 'MUPD', 'MSMT', 'MRET') the transfer list window got
// about one task, waiting (bounded) until there are at least `count`.
inline std::vector<kit::Message> TaskMessages(kobtest::MessageRecorder& tasks, uint32_t task,
                                              size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<kit::Message> mine;
        for (const kit::Message& m : tasks.All()) {
            const bool row = m.what == MSG_TASK_ADD || m.what == MSG_TASK_UPDATE ||
                             m.what == MSG_TASK_SET_MAX || m.what == MSG_TASK_REMOVE;
            if (row && testing_support::TaskOf(m) == task) mine.push_back(m);
        }
        if (mine.size() >= count || std::chrono::steady_clock::now() >= deadline) return mine;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A scoped time zone for the date texts, which are local times.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};
