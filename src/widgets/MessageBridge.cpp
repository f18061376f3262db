#include "widgets/MessageBridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>

#include <atomic>
#include <deque>
#include <mutex>

namespace {

const QEvent::Type kDrainEventType = QEvent::Type(QEvent::registerEventType());

// Handlers run for about this long per turn of the event loop; what is left waits for the
// next turn, after the keyboard, the mouse and the timers have had theirs.
constexpr qint64 kSliceMilliseconds = 8;
std::atomic<qint64> s_sliceMilliseconds{kSliceMilliseconds};

}  // namespace

// Shared with every messenger; the bridge clears it when it goes, and what was still queued
// for it is dropped then. Only the GUI thread clears it and calls the receiver.
class MessageBridgeTarget : public kit::MessageTarget,
                            public std::enable_shared_from_this<MessageBridgeTarget> {
public:
    explicit MessageBridgeTarget(MessageBridge* receiver) : m_receiver(receiver) {}

    bool Deliver(kit::Message message) override;
    size_t Waiting() const override;

    MessageBridge* Receiver() const { return m_receiver.load(); }
    void Detach() { m_receiver = nullptr; }

private:
    std::atomic<MessageBridge*> m_receiver;
};

namespace {

// One queue for every bridge, so that messages keep the order they were sent in across
// windows, handed out a slice at a time: a server that floods the program with events never
// holds the event loop for longer than a slice. One posted event stands for everything queued.
class MessageDrain : public QObject {
public:
    struct Entry {
        std::shared_ptr<MessageBridgeTarget> target;
        kit::Message message;
    };

    ~MessageDrain() override
    {
        std::lock_guard lock(Lock());
        if (Current() == this) Current() = nullptr;
        m_queue.clear();
        s_waiting = 0;
    }

    // The drain of the running application, made on the first call (from the GUI thread).
    static void Ensure()
    {
        std::lock_guard lock(Lock());
        if (!Current() && QCoreApplication::instance()) {
            Current() = new MessageDrain();
            Current()->setParent(QCoreApplication::instance());
        }
    }

    // What every bridge has waiting, read without the lock.
    static size_t Waiting() { return s_waiting.load(std::memory_order_relaxed); }

    static bool Push(std::shared_ptr<MessageBridgeTarget> target, kit::Message message)
    {
        std::lock_guard lock(Lock());
        MessageDrain* drain = Current();
        if (!drain) return false;
        drain->m_queue.push_back({std::move(target), std::move(message)});
        s_waiting = drain->m_queue.size();
        if (!drain->m_posted) {
            drain->m_posted = true;
            // postEvent is thread-safe and takes ownership of the event.
            QCoreApplication::postEvent(drain, new QEvent(kDrainEventType));
        }
        return true;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kDrainEventType) return QObject::event(event);
        QElapsedTimer slice;
        slice.start();
        const QPointer<MessageDrain> alive(this);
        {
            std::lock_guard lock(Lock());
            m_posted = false;  // this event was it
        }
        const qint64 sliceLength = s_sliceMilliseconds.load(std::memory_order_relaxed);
        bool handled = false;
        for (;;) {
            Entry entry;
            {
                std::lock_guard lock(Lock());
                if (m_queue.empty()) return true;
                // A pass that starts late (the thread was descheduled for a whole slice) still
                // hands out one message, and what it leaves has an event of its own: with none
                // posted it would sit until some later message came, and a listing's rows
                // waiting alone would never arrive.
                if (handled && slice.elapsed() >= sliceLength) {
                    if (!m_posted) {
                        m_posted = true;
                        QCoreApplication::postEvent(this, new QEvent(kDrainEventType));
                    }
                    return true;
                }
                entry = std::move(m_queue.front());
                m_queue.pop_front();
                s_waiting = m_queue.size();
                // The rest has its event before the handler runs: posted during this pass, it
                // is handled in the next one, or in an event loop the handler runs (a dialog).
                if (!m_queue.empty() && !m_posted) {
                    m_posted = true;
                    QCoreApplication::postEvent(this, new QEvent(kDrainEventType));
                }
            }
            if (MessageBridge* receiver = entry.target->Receiver()) receiver->Handle(entry.message);
            if (!alive) return true;  // a handler ended the application
            handled = true;
        }
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static MessageDrain*& Current()
    {
        static MessageDrain* current = nullptr;
        return current;
    }

    std::deque<Entry> m_queue;
    bool m_posted = false;
    static inline std::atomic<size_t> s_waiting{0};
};

}  // namespace

size_t MessageBridgeTarget::Waiting() const
{
    return MessageDrain::Waiting();
}

bool MessageBridgeTarget::Deliver(kit::Message message)
{
    if (!Receiver()) return false;
    return MessageDrain::Push(shared_from_this(), std::move(message));
}

MessageBridge::MessageBridge(Handler handler, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_target(std::make_shared<MessageBridgeTarget>(this))
{
    MessageDrain::Ensure();
}

MessageBridge::~MessageBridge()
{
    m_target->Detach();
}

kit::Messenger MessageBridge::Messenger() const
{
    return kit::Messenger(m_target);
}

void MessageBridge::SetSliceMilliseconds(qint64 milliseconds)
{
    s_sliceMilliseconds = milliseconds;
}

void MessageBridge::Handle(const kit::Message& message)
{
    if (m_handler) m_handler(message);
}
