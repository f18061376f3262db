#pragma once

#include "cli/CliTable.h"
#include "cli/CliUser.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CliEventQueue;
class HPrefs;
class HotlineClient;

// One connection of the terminal client: drives the engine with its commands and waits, for a
// bounded time, for the events that answer them. The engine posts to all three of its targets
// here, so events arrive in the order the engine sent them. The session keeps what the events
// say about the server (name, version, agreement, the users) as they pass.
class CliSession {
public:
    enum class Status {
        Ok,
        Failed,       // an alert or the end of the connection; Failure() says why
        TimedOut,     // no answer within the time limit; Failure() says so
        Interrupted,  // Ctrl+C or a termination request
    };

    // Sees each event before the session takes it in (so a leaving user is still in Users());
    // true ends the wait.
    using Watcher = std::function<bool(const kit::Message&)>;
    // Told of an alert that did not end the connection, while alerts do not end a wait.
    using Warner = std::function<void(const std::string&)>;

    // The labels of the engine's progress rows whose end the session waits for.
    static constexpr const char* kUserListLabel = "Getting user list...";
    static constexpr const char* kUserInfoLabel = "Getting user information ...";
    static constexpr const char* kNoAnswer = "the server does not answer this request";

    CliSession(HPrefs& prefs, std::chrono::milliseconds timeout);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Connects and does the handshake, over TLS when asked. A certificate not trusted yet is
    // refused with its fingerprint, unless acceptNewCertificate (which also takes a changed
    // one).
    Status Connect(const std::string& host, uint16_t port, bool tls = false,
                   bool acceptNewCertificate = false);
    // Logs in (nick in UTF-8) and waits for the server's version and then the user list.
    Status Login(const std::string& login, const std::string& password, const std::string& nick,
                 uint16_t icon);
    // Hands a command to the engine.
    bool Post(kit::Message command);
    // Hands a command to the engine and waits for the end of exactly that request: its own
    // reply (servers answer out of order), or its writing for the kinds that servers answer only
    // when they fail. A refusal ends it as a failure with the server's text; no reply within the
    // time limit as "the server does not answer this request". The watcher sees the events that
    // come meanwhile and may end the wait early (true); alerts of other requests go to the
    // warner.
    Status Request(kit::Message command, const Watcher& watcher = {});
    // Waits for events until the watcher says so. With alertsEnd an alert ends the wait as a
    // failure; without, only the end of the connection does, and other alerts go to the warner.
    // limit 0 means the session's time limit.
    Status WaitFor(const Watcher& watcher, std::chrono::milliseconds limit = {},
                   bool alertsEnd = true);
    void SetWarner(Warner warner) { m_warner = std::move(warner); }
    // -v: told each step of the protocol as it happens (a line without its program name).
    void SetStepLogger(Warner logger) { m_steps = std::move(logger); }
    // Closes the connection; from then on nothing more arrives. The event queue is closed
    // first, so that an engine thread still posting gives up at once instead of waiting for
    // room that nobody will make.
    void Disconnect();

    const std::string& Failure() const { return m_failure; }
    // What the last failure means for the exit status: could not connect, login refused, the
    // server's error reply, no answer in time, the connection lost ...
    CliTable::Exit FailureExit() const { return m_failureExit; }
    // The connect ended on a certificate not trusted: new, or other than the one trusted.
    bool CertificateRefused() const { return m_certificateRefused; }
    std::string ServerName() const;
    int32_t ServerVersion() const;
    const std::string& Agreement() const { return m_agreement; }  // wire bytes
    // In the order the server listed them.
    const std::list<CliUser>& Users() const { return m_users; }
    const CliUser* FindUser(uint16_t sock) const;
    // The label of the progress row that an 'MRET' ends; empty for anything else.
    std::string EndedTaskLabel(const kit::Message& message) const;
    std::chrono::milliseconds Timeout() const { return m_timeout; }
    // Where the engine's events go; others (the input reader) may post there too.
    kit::Messenger Events() const;

    // The users of a user list (H_USER_ADDED) or of a change (H_USER_CHANGED).
    static std::vector<CliUser> UsersOf(const kit::Message& message);
    // A time limit as the messages give it: "30", "0.5".
    static std::string SecondsText(std::chrono::milliseconds limit);

private:
    void TakeIn(const kit::Message& message);
    Status Fail(std::string text, CliTable::Exit exit = CliTable::Exit::Failed);
    void Step(const std::string& text) const;
    // What an event of the engine says about the protocol's progress, for -v.
    void LogStep(const kit::Message& message) const;

    std::chrono::milliseconds m_timeout;
    std::shared_ptr<CliEventQueue> m_queue;
    std::unique_ptr<HotlineClient> m_engine;

    bool m_connected = false;  // H_CONNECTED seen: a 'MALL' from now on is the end
    bool m_loggedIn = false;
    std::string m_failure;
    CliTable::Exit m_failureExit = CliTable::Exit::Failed;
    Warner m_steps;
    bool m_certificateRefused = false;
    // While connecting without --accept-new-certificate: a changed certificate may be
    // trusted by running again with it. Nowhere else does that option help.
    bool m_newCertificateHelps = false;
    std::string m_pendingAlert;  // while alerts do not end a wait: one that a 'MALL' may follow
    Warner m_warner;
    std::string m_agreement;
    // A list for the server's order and a hash by id beside it, so that taking in a list of
    // many thousands of users stays linear.
    std::list<CliUser> m_users;
    std::unordered_map<uint16_t, std::list<CliUser>::iterator> m_userIndex;
    std::map<int32_t, std::string> m_taskLabels;
    int32_t m_lastTicket = 0;
};
