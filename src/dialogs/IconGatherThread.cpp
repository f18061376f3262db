#include "dialogs/IconGatherThread.h"

#include "dialogs/SettingMessages.h"
#include "store/HIconSet.h"

#include <pthread.h>

IconGatherThread::~IconGatherThread()
{
    Stop();
}

void IconGatherThread::Start(HIconSet& set, kit::Messenger chooser, kit::Messenger progress)
{
    Stop();
    m_stop = false;
    m_running = true;
    const int32_t generation = ++m_generation;
    m_thread = std::thread([this, &set, chooser, progress, generation] {
        pthread_setname_np(pthread_self(), "IconGatherThrea");  // 15 characters at most
        set.Gather(
            m_stop,
            [&](int32_t total) {
                kit::Message m(setmsg::kProgressTotal);
                m.AddInt32("value", total);
                progress.SendMessage(m);
            },
            [&](const std::vector<int16_t>& numbers) {
                kit::Message m(setmsg::kAddIcons);
                m.AddInt32("generation", generation);
                for (int16_t n : numbers) m.AddInt16("icon", n);
                chooser.SendMessage(m);
            });
        kit::Message ended(setmsg::kGatherEnded);
        ended.AddInt32("generation", generation);
        chooser.SendMessage(ended);
        m_running = false;
    });
}

void IconGatherThread::Stop()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    // Whatever the stopped run posted and is still on its way is ignored from now on.
    ++m_generation;
}
