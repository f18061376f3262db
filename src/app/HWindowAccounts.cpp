// The main window's part in administering the server: one "Accounts" window, the "Broadcast"
// dialog (their menu items follow the rules in HWindowRights.cpp).

#include "accounts/HAccountsWindow.h"
#include "accounts/HBroadcastWindow.h"
#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"
#include "engine/HotlineClient.h"
#include "files/HFileWindow.h"
#include "widgets/AccessWords.h"

bool HWindow::RouteAccounts(const kit::Message& message)
{
    switch (message.what) {
        case appmsg::kAccounts:
            OpenAccounts();
            return true;
        case appmsg::kBroadcast:
            OpenBroadcast();
            return true;
        case MSG_ACCOUNT_LIST_RECEIVED:
        case MSG_ACCOUNT_RECEIVED:
        case MSG_REQUEST_DONE:
            // Each takes only the ends of its own tickets.
            if (m_accounts) m_accounts->MessageReceived(message);
            if (m_broadcast) m_broadcast->MessageReceived(message);
            if (message.what == MSG_REQUEST_DONE)
                if (HFileWindow* files = FileWindow()) files->MessageReceived(message);
            return true;
        case appmsg::kCloseWindows:
            // They belong to the old server; the other windows close as well.
            if (m_accounts) m_accounts->close();
            if (m_broadcast) m_broadcast->close();
            return false;
        default:
            return false;
    }
}

HAccountsWindow* HWindow::AccountsWindow() const
{
    return m_accounts.data();
}

void HWindow::OpenAccounts()
{
    if (!m_app.IsConnected()) return;
    if (m_accounts) {
        m_accounts->showNormal();
        m_accounts->raise();
        m_accounts->activateWindow();
        return;
    }
    HotlineClient& engine = m_app.Engine();
    m_accounts = new HAccountsWindow(
        AccountsContext{m_app.EngineMessenger(), [&engine] { return engine.Access(); }});
    m_accounts->show();
}

void HWindow::OpenBroadcast()
{
    if (!m_app.IsConnected()) return;
    if (m_broadcast) {
        m_broadcast->raise();
        m_broadcast->activateWindow();
        return;
    }
    HotlineClient& engine = m_app.Engine();
    m_broadcast = new HBroadcastWindow(
        AccountsContext{m_app.EngineMessenger(), [&engine] { return engine.Access(); }}, this);
    m_broadcast->show();
}
