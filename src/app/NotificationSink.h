#pragma once

#include <QString>

#include <functional>

// Where desktop notifications go: the desktop's notification service in the program, a
// recorder in tests. Show never blocks and never fails loudly: without a service the notice is
// simply not seen.
class NotificationSink {
public:
    virtual ~NotificationSink() = default;
    // summary and body are plain text; clicked runs on the GUI thread if the user clicks it.
    virtual void Show(const QString& summary, const QString& body,
                      std::function<void()> clicked) = 0;
};
