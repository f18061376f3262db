// The application's side of desktop notifications: which engine events raise one.

#include "app/DBusNotificationSink.h"
#include "app/HApp.h"
#include "app/HNotifier.h"
#include "app/HWindow.h"
#include "chat/ChatUtils.h"
#include "engine/HLMessages.h"

void HApp::MakeNotifier()
{
    m_notifier = std::make_unique<HNotifier>(*m_prefs, std::make_unique<DBusNotificationSink>());
}

void HApp::NotifyFor(const kit::Message& message)
{
    switch (message.what) {
        case H_MESSAGE_RECEIVED:
            m_notifier->PrivateMessage(ChatUtils::FromWire(*m_prefs, message.GetString("nick")),
                                       ChatUtils::FromWire(*m_prefs, message.GetString("text")),
                                       m_mainWindow.get());
            break;
        case MSG_PRVCHAT_INVITATION:
            m_notifier->Invitation(ChatUtils::FromWire(*m_prefs, message.GetString("nick")),
                                   m_mainWindow.get());
            break;
        default:
            break;
    }
}
