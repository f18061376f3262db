#pragma once

namespace kobtest {

class PrivateSession;
// The session the test main made: its bus is this process's session bus, with a keyring.
extern PrivateSession* g_session;

}  // namespace kobtest
