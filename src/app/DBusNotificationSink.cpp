#include "app/DBusNotificationSink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kTimeoutMs = 8000;

}  // namespace

DBusNotificationSink::DBusNotificationSink(QObject* parent) : QObject(parent) {}

DBusNotificationSink::~DBusNotificationSink() = default;

void DBusNotificationSink::Show(const QString& summary, const QString& body,
                                std::function<void()> clicked)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (!m_listening) {
        m_listening = true;
        const QString service = QString::fromLatin1(kService);
        const QString path = QString::fromLatin1(kPath);
        const QString iface = QString::fromLatin1(kInterface);
        bus.connect(service, path, iface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(service, path, iface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnClosed(uint, uint)));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    // Servers that read markup in the body would otherwise take a chat line's tags for theirs.
    const QString safeBody = body.toHtmlEscaped();
    call << QStringLiteral("Kobaltrine") << uint(0) << QStringLiteral("kobaltrine") << summary
         << safeBody << QStringList{QStringLiteral("default"), tr("Show")}
         << QVariantMap{{QStringLiteral("desktop-entry"),
                         QStringLiteral("org.kobaltrine.Kobaltrine")}}
         << int(kTimeoutMs);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* w) { Shown(w, clicked); });
}

void DBusNotificationSink::Shown(QDBusPendingCallWatcher* watcher, std::function<void()> clicked)
{
    QDBusPendingReply<uint> reply = *watcher;
    watcher->deleteLater();
    // No service, or one that refused: the notice is lost, and that is all.
    if (reply.isError()) return;
    m_open[reply.value()] = std::move(clicked);
}

void DBusNotificationSink::OnActionInvoked(uint id, const QString& action)
{
    auto it = m_open.find(id);
    if (it == m_open.end() || action != QStringLiteral("default")) return;
    const std::function<void()> clicked = it->second;
    m_open.erase(it);
    if (clicked) clicked();
}

void DBusNotificationSink::OnClosed(uint id, uint)
{
    m_open.erase(id);
}
