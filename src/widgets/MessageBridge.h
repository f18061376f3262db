#pragma once

#include "kit/Messenger.h"

#include <QObject>

#include <functional>
#include <memory>

class MessageBridgeTarget;

// The one hop from the core's threads to the GUI thread: messages sent through Messenger()
// from any thread arrive, in order, as calls of the handler on the thread that owns this
// object. Once the bridge is destroyed its messengers fail quietly.
class MessageBridge : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const kit::Message&)>;

    explicit MessageBridge(Handler handler, QObject* parent = nullptr);
    ~MessageBridge() override;

    kit::Messenger Messenger() const;

protected:
    bool event(QEvent* event) override;

private:
    Handler m_handler;
    std::shared_ptr<MessageBridgeTarget> m_target;
};
