#pragma once

#include <signal.h>

namespace kit {

// Writes that cannot pass MSG_NOSIGNAL (sendfile, the TLS library's own socket writes) would
// raise SIGPIPE on a peer that has gone: it is held back on this thread while one of these
// lives, and one raised meanwhile is taken away.
class PipeSignalHeld {
public:
    PipeSignalHeld();
    ~PipeSignalHeld();
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_pendingBefore = false;
};

}  // namespace kit
