#pragma once

#include <QCoreApplication>

#include <cstdint>
#include <string>

// What the program says about its connection, kept by the application from the requests it
// makes and the engine's reports: "Connecting…", "Connected to NAME", "Disconnected" (with
// the reason when the connection ended by itself).
class ConnectionState {
    Q_DECLARE_TR_FUNCTIONS(ConnectionState)

public:
    enum class Phase { Disconnected, Connecting, Connected };

    // A connect request went out to address:port.
    void Connecting(const std::string& address, uint16_t port);
    // The server accepted the login.
    void LoggedIn();
    // The connection is up, over TLS or not.
    void SetTls(bool tls);
    bool IsTls() const { return m_tls; }
    // The server's name, once it is known (before or after the login).
    void SetServerName(const std::string& name);
    // An alert shown during a connection: the reason, should the connection end now.
    void NoteAlert(const std::string& text);
    // The connection ended by itself; the last alert is the reason.
    void Ended();
    // The user closed it.
    void Closed();

    Phase phase() const { return m_phase; }
    bool IsConnected() const { return m_phase == Phase::Connected; }
    // The server of the last connection, as "address:port" (empty before the first).
    const std::string& Server() const { return m_server; }
    // "Connecting…", "Connected to NAME", "Disconnected" or "Disconnected: REASON"; over TLS
    // "Connected to NAME (TLS)".
    std::string Text() const;
    // The short form for a window title: the reason is left out.
    std::string TitleText() const;

private:
    Phase m_phase = Phase::Disconnected;
    std::string m_server;
    std::string m_address;
    std::string m_name;
    std::string m_lastAlert;
    std::string m_reason;
    bool m_tls = false;
};
