#pragma once

// Reading and making the engine's typed messages in tests.

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "engine/SessionMessages.h"
#include "kit/Message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace testing_support {

// The body of an 'RQDN' (an empty one when the message carries none, which then fails any check
// of its id or text).
inline hl::RequestDone DoneOf(const kit::Message& message)
{
    const auto* done = message.Body<hl::RequestDone>();
    return done != nullptr ? *done : hl::RequestDone{0xFFFFFFFFu, 0, "(no RequestDone body)"};
}

// A copy of the message's body of type T; a failure of the test, and a T of its defaults, when
// it carries none.
template <class T>
T BodyOf(const kit::Message& message)
{
    if (const T* body = message.Body<T>()) return *body;
    ADD_FAILURE() << "message " << message.what << " carries no " << typeid(T).name();
    return T{};
}

// True for the engine's MSG_TASK_REMOVE_ALL that ends a connect that failed.
inline bool ConnectFailed(const kit::Message& message)
{
    const auto* cleared = message.Body<hl::TasksCleared>();
    return message.what == MSG_TASK_REMOVE_ALL && cleared && cleared->connectFailed;
}

inline kit::Message Done(int32_t ticket, std::string failure = {}, uint32_t id = 0)
{
    kit::Message done =
        kit::Message::Of(MSG_REQUEST_DONE, hl::RequestDone{id, 0, std::move(failure)});
    done.ticket = ticket;
    return done;
}

// A path as a window keeps it: its levels' bytes with backslashes between them. The levels go
// as bytes, as levels that came from a listing do.
inline hl::WirePath WirePathOf(std::string_view joined)
{
    hl::WirePath path;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('\\', start);
        if (end == std::string_view::npos) end = joined.size();
        if (end > start)
            path.push_back(hl::WireName{std::string(joined.substr(start, end - start)), {}});
        start = end + 1;
    }
    return path;
}

// The same, typed by the user: the engine encodes each level.
inline hl::WirePath TypedPathOf(std::string_view joined)
{
    hl::WirePath path = WirePathOf(joined);
    for (hl::WireName& level : path) level = hl::WireName::Typed(level.wire);
    return path;
}

// The task id of a progress row message, nullopt for another message.
inline std::optional<uint32_t> TaskOf(const kit::Message& m)
{
    if (const auto* b = m.Body<hl::TaskAdd>()) return b->task;
    if (const auto* b = m.Body<hl::TaskUpdate>()) return b->task;
    if (const auto* b = m.Body<hl::TaskSetMax>()) return b->task;
    if (const auto* b = m.Body<hl::TaskRemove>()) return b->task;
    return std::nullopt;
}

}  // namespace testing_support
