#include "kit/PipeSignalHeld.h"

#include <pthread.h>
#include <time.h>

namespace kit {

PipeSignalHeld::PipeSignalHeld()
{
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    sigset_t pending;
    m_pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
}

PipeSignalHeld::~PipeSignalHeld()
{
    sigset_t pending;
    if (!m_pendingBefore && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{0, 0};
        sigtimedwait(&m_pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

}  // namespace kit
