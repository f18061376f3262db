// The main window's part in finding servers: one "Servers" window, shown again when asked
// for while it is open.

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "trackerui/HServersWindow.h"
#include "trackerui/ServersMessages.h"

// The servers window speaks the application's and the main window's codes.
static_assert(serversmsg::kConnectRequest == appmsg::kConnectRequest);
static_assert(serversmsg::kConnectWindow == appmsg::kConnectWindow);
static_assert(serversmsg::kAddBookmark == appmsg::kAddBookmark);

void HWindow::OpenServersWindow()
{
    if (m_servers) {
        m_servers->showNormal();
        m_servers->raise();
        m_servers->activateWindow();
        return;
    }
    m_servers = new HServersWindow(ServersContext{m_app.Prefs(), m_app.Messenger(), Messenger()});
    m_servers->show();
    m_servers->activateWindow();
}
