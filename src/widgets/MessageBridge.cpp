#include "widgets/MessageBridge.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>

namespace {

const QEvent::Type kMessageEventType = QEvent::Type(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    explicit MessageEvent(kit::Message message)
        : QEvent(kMessageEventType), message(std::move(message))
    {
    }
    kit::Message message;
};

}  // namespace

// Shared with every messenger; the bridge clears it when it goes, under the same lock that a
// poster holds, so nothing is ever posted to a destroyed object.
class MessageBridgeTarget : public kit::MessageTarget {
public:
    explicit MessageBridgeTarget(QObject* receiver) : m_receiver(receiver) {}

    bool Deliver(kit::Message message) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_receiver) return false;
        // postEvent is thread-safe and takes ownership of the event.
        QCoreApplication::postEvent(m_receiver, new MessageEvent(std::move(message)));
        return true;
    }

    void Detach()
    {
        std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

MessageBridge::MessageBridge(Handler handler, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_target(std::make_shared<MessageBridgeTarget>(this))
{
}

MessageBridge::~MessageBridge()
{
    m_target->Detach();
}

kit::Messenger MessageBridge::Messenger() const
{
    return kit::Messenger(m_target);
}

bool MessageBridge::event(QEvent* event)
{
    if (event->type() == kMessageEventType) {
        if (m_handler) m_handler(static_cast<MessageEvent*>(event)->message);
        return true;
    }
    return QObject::event(event);
}
