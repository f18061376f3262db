#include "app/ConnectionState.h"

void ConnectionState::Connecting(const std::string& address, uint16_t port)
{
    m_phase = Phase::Connecting;
    m_address = address;
    m_server = address + ":" + std::to_string(port);
    m_name.clear();
    m_lastAlert.clear();
    m_reason.clear();
    m_tls = false;
}

void ConnectionState::SetTls(bool tls)
{
    if (m_phase != Phase::Disconnected) m_tls = tls;
}

void ConnectionState::LoggedIn()
{
    if (m_phase == Phase::Connecting) m_phase = Phase::Connected;
}

void ConnectionState::SetServerName(const std::string& name)
{
    if (m_phase != Phase::Disconnected) m_name = name;
}

void ConnectionState::NoteAlert(const std::string& text)
{
    if (m_phase != Phase::Disconnected) m_lastAlert = text;
}

void ConnectionState::Ended()
{
    if (m_phase == Phase::Disconnected) return;
    m_phase = Phase::Disconnected;
    m_reason = m_lastAlert;
    // One line: an alert's line breaks become spaces.
    for (char& c : m_reason)
        if (c == '\n' || c == '\r') c = ' ';
}

void ConnectionState::Closed()
{
    m_phase = Phase::Disconnected;
    m_reason.clear();
}

std::string ConnectionState::Text() const
{
    if (m_phase == Phase::Disconnected && !m_reason.empty())
        return tr("Disconnected: %1").arg(QString::fromStdString(m_reason)).toStdString();
    return TitleText();
}

std::string ConnectionState::TitleText() const
{
    switch (m_phase) {
        case Phase::Connecting:
            return tr("Connecting\u2026").toStdString();
        case Phase::Connected: {
            const QString where = QString::fromStdString(m_name.empty() ? m_address : m_name);
            return (m_tls ? tr("Connected to %1 (TLS)") : tr("Connected to %1"))
                .arg(where)
                .toStdString();
        }
        case Phase::Disconnected:
            break;
    }
    return tr("Disconnected").toStdString();
}
