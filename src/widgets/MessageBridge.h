#pragma once

#include "kit/Messenger.h"

#include <QObject>

#include <functional>
#include <memory>

class MessageBridgeTarget;

// The one hop from the core's threads to the GUI thread: messages sent through Messenger()
// from any thread arrive, in order (across all bridges), as calls of the handler on the GUI
// thread, a slice of about 8 ms at a time with the event loop running between slices. Once the
// bridge is destroyed its messengers fail quietly.
class MessageBridge : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const kit::Message&)>;

    explicit MessageBridge(Handler handler, QObject* parent = nullptr);
    ~MessageBridge() override;

    kit::Messenger Messenger() const;
    // How long handlers run per turn of the event loop (8 ms unless set); a turn always hands
    // out at least one message. For tests: 0 stands for a GUI thread late for every slice.
    static void SetSliceMilliseconds(qint64 milliseconds);
    // Runs the handler; the bridges' queue calls it on the GUI thread.
    void Handle(const kit::Message& message);

private:
    Handler m_handler;
    std::shared_ptr<MessageBridgeTarget> m_target;
};
