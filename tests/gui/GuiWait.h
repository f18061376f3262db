#pragma once

// Bounded waits for GUI tests: posted messages arrive only while the event loop runs.

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

namespace guitest {

// Runs the event loop for about ms milliseconds.
inline void Settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // A busy machine may give the loop no time at all: deliver what was posted anyway.
    QCoreApplication::sendPostedEvents();
}

// Runs the event loop until done() holds or ms milliseconds pass; returns done().
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace guitest
