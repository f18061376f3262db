#pragma once

#include "kit/Message.h"
#include "kit/Messenger.h"

#include <memory>

class MessageBridge;

// What every window (and the application) needs to be reached by messages: a messenger that
// any thread may use, whose messages arrive in order as calls of MessageReceived on the GUI
// thread. Inherit it beside the Qt base class.
class MessageReceiver {
public:
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;
    virtual ~MessageReceiver();

    kit::Messenger Messenger() const;
    virtual void MessageReceived(const kit::Message& message) = 0;

protected:
    MessageReceiver();
    // From here on the messengers fail quietly; for owners whose teardown must not see a
    // message arrive half way (their destructors call it first).
    void StopReceiving();

private:
    std::unique_ptr<MessageBridge> m_bridge;
};
