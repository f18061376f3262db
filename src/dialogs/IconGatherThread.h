#pragma once

#include "kit/Messenger.h"

#include <atomic>
#include <cstdint>
#include <thread>

class HIconSet;

// "IconGatherThread": lists every icon of the set for the icon chooser without holding up the
// window. It only posts: 'MSEM' (the total) to the progress messenger when one is given, 'MADI'
// with the numbers to the chooser, and at the end 'MEND' to the chooser. Each
// message to the chooser carries "generation", so that what a stopped run had posted already
// is told apart from the next run's.
class IconGatherThread {
public:
    IconGatherThread() = default;
    ~IconGatherThread();
    IconGatherThread(const IconGatherThread&) = delete;
    IconGatherThread& operator=(const IconGatherThread&) = delete;

    // Stops a gathering still running, then starts a new one.
    void Start(HIconSet& set, kit::Messenger chooser, kit::Messenger progress);
    // Asks the thread to stop and waits for it; it stops between two icons.
    void Stop();
    bool IsRunning() const { return m_running; }
    int32_t Generation() const { return m_generation; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    int32_t m_generation = 0;
};
