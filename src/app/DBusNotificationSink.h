#pragma once

#include "app/NotificationSink.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class QDBusPendingCallWatcher;

// Notifications through org.freedesktop.Notifications on the session bus. Calls are
// asynchronous, so a missing or hanging service costs the GUI thread nothing.
class DBusNotificationSink : public QObject, public NotificationSink {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit DBusNotificationSink(QObject* parent = nullptr);
    ~DBusNotificationSink() override;

    void Show(const QString& summary, const QString& body, std::function<void()> clicked) override;

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    void Shown(QDBusPendingCallWatcher* watcher, std::function<void()> clicked);

    bool m_listening = false;
    // The service's ids of our notices still on screen, with what a click does.
    std::map<uint32_t, std::function<void()>> m_open;
};
