#pragma once

// Reading and making the engine's typed messages in tests.

#include "engine/HLMessages.h"
#include "engine/RequestMessages.h"
#include "kit/Message.h"

#include <gtest/gtest.h>

#include <string>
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

inline kit::Message Done(int32_t ticket, std::string failure = {}, uint32_t id = 0)
{
    kit::Message done = kit::Message::Of(MSG_REQUEST_DONE, hl::RequestDone{id, 0, std::move(failure)});
    done.ticket = ticket;
    return done;
}

}  // namespace testing_support
