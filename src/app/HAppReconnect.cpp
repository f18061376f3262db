// Coming back by itself: a connection lost without the user asking is tried again after
// growing waits, with the same login, nick and icon, until it gets in, the server refuses the
// login or sends the user away, the server's certificate has changed, or the user cancels.

#include "app/AlertWords.h"
#include "app/AppMessages.h"

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "engine/ReconnectSchedule.h"
#include "engine/UserMessages.h"
#include "kit/AlertRequest.h"
#include "store/HPrefs.h"

#include <QTimer>

bool HApp::ReconnectPending() const
{
    return m_reconnect->Pending();
}

void HApp::WatchConnection(const kit::Message& message)
{
    switch (message.what) {
        case H_CONNECTED:
            m_attemptConnected = true;
            break;
        case MSG_LOGGED_IN:
            m_attemptLoggedIn = true;
            if (m_reconnect->Active()) m_mainWindow->ShowReconnect({});
            // The waits start over only once this connection has lasted.
            m_reconnect->LoggedIn(m_reconnectClock());
            // Rooms are asked for once the agreement is answered (the server takes the name
            // then), or after a moment when none is awaited.
            QTimer::singleShot(kRejoinDelay, this, [this] {
                if (!m_awaitingAgree) RejoinRooms();
            });
            break;
        case kit::kAlertRequest:
        case H_SEND_CHAT: {  // an alert, or a message from the server itself
            // Of the alerts, only the server's parting words (111) speak for the server; a
            // refused kick request of the user's own does not send anyone away.
            const bool isAlert = message.what == kit::kAlertRequest;
            const auto* said = message.Body<hl::ServerMessage>();
            const std::string text =
                isAlert ? kit::AlertOf(message).text : (said ? said->text : std::string());
            const bool serverSays =
                !isAlert || kit::AlertOf(message).reason == int32_t(hl::AlertReason::ServerQuit);
            if (serverSays && ReconnectSchedule::SaysKickedOrBanned(text)) m_sentAway = true;
            break;
        }
        case kCancelReconnect:
            if (m_reconnect->Active()) CancelReconnect(tr("Reconnecting cancelled."));
            break;
        default:
            break;
    }
}

void HApp::NoteConnectRequest(const Bookmark& server, bool reconnect)
{
    m_reconnectAttempt = reconnect;
    if (!m_reconnectAttempt) {
        // The user's own request: whatever was being got back is theirs to replace.
        m_lastConnectRequest = server;
        CancelReconnect({});
    }
    m_attemptConnected = false;
    m_attemptLoggedIn = false;
    m_sentAway = false;
    m_certificateChanged = false;
    DropBanner();  // the banner belongs to the server being left
}

bool HApp::IsCertificateAlert(const kit::Message& alert)
{
    return kit::AlertOf(alert).reason == int32_t(hl::AlertReason::CertificateChanged);
}

void HApp::LostConnection()
{
    if (m_quitting) return;
    const bool wasIn = m_attemptLoggedIn;
    m_attemptLoggedIn = false;
    // The user's own try that never got in: they saw why, and it is theirs to repeat with
    // what they typed still there.
    if (!wasIn && !m_reconnectAttempt) {
        ReturnToConnectWindow();
        return;
    }
    if (m_sentAway) {
        CancelReconnect(tr("Not reconnecting: the server sent this user away."));
        return;
    }
    if (!wasIn && m_attemptConnected) {
        CancelReconnect(tr("Reconnecting stopped: the server refused the login."));
        return;
    }
    if (m_certificateChanged) {
        // Trying again would meet the same certificate; the user has to decide first.
        CancelReconnect(tr("Reconnecting stopped: the server's certificate has changed."));

        return;
    }
    if (!m_prefs->GetBool("auto_reconnect")) {
        CancelReconnect({});
        return;
    }
    const auto wait = m_reconnect->Schedule(m_reconnectClock());
    const auto seconds = (wait.count() + 999) / 1000;
    m_shownSeconds = -1;
    m_mainWindow->ShowNotice(tr("%1 \u2014 reconnecting in %2 s")
                                 .arg(QString::fromStdString(m_connection.Text()))
                                 .arg(seconds));
    ReconnectTick();
}

void HApp::ReturnToConnectWindow()
{
    // A certificate the user has just refused to trust is not a field to fix.
    if (m_certificateChanged || !m_lastConnectRequest) return;
    const kit::Message request = BookmarkFile::ToMessage(*m_lastConnectRequest);
    // Let in but refused: the login or password is what to fix; else the address.
    const std::string focus = m_attemptConnected ? "password" : "address";
    HWindow* main = m_mainWindow.get();
    if (m_lastAlert && m_lastAlert->isVisible()) {
        connect(m_lastAlert, &QObject::destroyed, main, [this, main, request, focus] {
            if (!m_quitting && !m_exiting) main->ReturnToConnectWindow(request, focus);
        });
        return;
    }
    main->ReturnToConnectWindow(request, focus);
}

void HApp::ReconnectTick()
{
    if (!ReconnectPending()) return;
    const auto now = m_reconnectClock();
    if (m_reconnect->Due(now)) {
        m_reconnect->Start();
        m_shownSeconds = -1;
        m_mainWindow->ShowNotice(tr("Reconnecting (try %1)\u2026").arg(m_reconnect->Attempts()));
        if (m_lastConnectRequest) Connect(*m_lastConnectRequest, true);
        m_mainWindow->ShowReconnect(tr("Reconnecting (try %1)\u2026").arg(m_reconnect->Attempts()));
        return;
    }
    const int seconds = m_reconnect->SecondsLeft(now);
    if (seconds == m_shownSeconds) return;
    m_shownSeconds = seconds;
    m_mainWindow->ShowReconnect(tr("%1 \u2014 reconnecting in %2 s")
                                    .arg(QString::fromStdString(m_connection.Text()))
                                    .arg(seconds));
}

void HApp::CancelReconnect(const QString& why)
{
    if (!why.isEmpty()) m_mainWindow->ShowNotice(why);
    if (!m_reconnect->Active()) {
        // Tries that got in but did not last still count until here.
        m_reconnect->Reset();
        return;
    }
    m_reconnect->Reset();
    m_shownSeconds = -1;
    if (m_reconnectAttempt && m_connection.phase() != ConnectionState::Phase::Disconnected &&
        !m_attemptLoggedIn) {
        // A try under way goes too.
        m_engine->Close();
        m_connection.Closed();
        ConnectionChanged();
    }
    m_reconnectAttempt = false;
    m_mainWindow->ShowReconnect({});
    m_mainWindow->SetConnectionState(m_connection);
}

bool HApp::AlertToChat(const kit::Message& message)
{
    // Loud, whatever else is going on: it may be someone in the middle of the connection.
    if (IsCertificateAlert(message)) return false;
    const kit::Alert& alert = kit::AlertOf(message);
    const bool losing = m_attemptLoggedIn &&
                        alert.reason == int32_t(hl::AlertReason::ConnectionLost) && !m_sentAway &&
                        m_prefs->GetBool("auto_reconnect");
    if (!m_reconnect->Active() && !losing) return false;
    const AlertWords words = AlertWords::Of(alert);
    QString text =
        words.details.isEmpty()
            ? words.text
            : tr("%1 (%2)", "an alert's text and the details").arg(words.text, words.details);
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    m_mainWindow->ShowNotice(text);

    return true;
}
