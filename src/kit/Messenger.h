#pragma once

#include "kit/Message.h"

#include <cstddef>
#include <memory>

namespace kit {

// Where a Messenger delivers: a looper's queue, or (in the GUI library) a Qt object on the GUI
// thread. Deliver is called from any thread and must not block for long.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual bool Deliver(Message message) = 0;
    // Messages delivered and not yet handled, for a sender that would rather wait than pile
    // them up; a target that keeps no queue of its own says 0.
    virtual size_t Waiting() const { return 0; }
};

// A copyable, thread-safe handle that posts copies of messages to a target. A messenger whose
// target has gone simply fails to send; it never reaches a dead object.
class Messenger {
public:
    Messenger() = default;
    explicit Messenger(std::shared_ptr<MessageTarget> target) : m_target(std::move(target)) {}

    bool SendMessage(Message message) const
    {
        return m_target && m_target->Deliver(std::move(message));
    }
    bool SendMessage(uint32_t what) const { return SendMessage(Message(what)); }
    bool IsValid() const { return m_target != nullptr; }
    size_t Waiting() const { return m_target ? m_target->Waiting() : 0; }
    bool operator==(const Messenger& other) const { return m_target == other.m_target; }

private:
    std::shared_ptr<MessageTarget> m_target;
};

}  // namespace kit
