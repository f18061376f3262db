// The application's part in administering the server: the engine's account answers and the
// ends of ticketed requests go to the main window, which hands them to its accounts window.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/HLMessages.h"

bool HApp::RouteAccounts(const kit::Message& message)
{
    switch (message.what) {
        case MSG_ACCOUNT_LIST_RECEIVED:
        case MSG_ACCOUNT_RECEIVED:
        case MSG_REQUEST_DONE:
            m_mainWindow->MessageReceived(message);
            return true;
        default:
            return false;
    }
}
