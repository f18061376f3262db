// listen --reconnect: a connection lost while listening is tried again after growing waits,
// with the same login, nick and icon, for as long as the listen time lasts.

#include "cli/CliCommands.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPrinter.h"
#include "engine/ReconnectSchedule.h"

#include <thread>

int CliCommands::ListenReconnecting(HPrefs& prefs, CliPrinter& printer, const std::string& nick)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    const Clock::time_point end = Clock::now() + m_options.listenFor;
    ReconnectSchedule schedule;
    bool wasIn = false;
    for (;;) {
        m_sentAway = false;
        int status = 0;
        bool again = false;
        {
            CliSession session(prefs, m_options.timeout);
            Watch(session);
            // The certificate the first connection trusted is the one from then on: a
            // different one later is refused, whatever the command line said at the start.
            CliSession::Status step = session.Connect(m_options.host, m_options.port, m_options.tls,
                                                      m_options.acceptNewCertificate && !wasIn);
            const bool connected = step == CliSession::Status::Ok;
            if (connected) step = session.Login(m_options.login, m_options.password, nick, m_icon);
            if (step == CliSession::Status::Ok) {
                wasIn = true;
                // A server that drops everyone at once is no reason to start the waits over.
                schedule.LoggedIn(Clock::now());
                const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
                status = left.count() > 0 ? Listen(session, printer, left) : 0;
                again = status != 0 && !m_sentAway &&
                        !ReconnectSchedule::SaysKickedOrBanned(session.Failure());
            } else {
                status = Report(step, session);
                // The first try is the user's to repeat, and a refused login or certificate
                // is never retried.
                again = wasIn && !connected && step != CliSession::Status::Interrupted &&
                        !session.CertificateRefused();
            }
            session.Disconnect();
        }
        if (!again || CliInterrupt::Requested()) return status;
        const milliseconds wait = schedule.Schedule(Clock::now());
        const Clock::time_point due = Clock::now() + wait;
        // Listening was to end before the next try: it ends here, disconnected, and says so.
        if (due >= end) {
            Complain("not reconnecting: the listen time ends before the next try");
            return status != 0 ? status : int(CliTable::Exit::Lost);
        }
        Note("reconnecting in " + std::to_string((wait.count() + 999) / 1000) + " s");
        while (Clock::now() < due && !CliInterrupt::Requested())
            std::this_thread::sleep_for(milliseconds(50));
        if (CliInterrupt::Requested()) return status;
    }
}
