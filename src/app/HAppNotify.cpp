// The application's side of desktop notifications: which engine events raise one.

#include "app/DBusNotificationSink.h"
#include "app/HApp.h"
#include "app/HNotifier.h"
#include "app/HWindow.h"
#include "chat/ChatUtils.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/HPrvChatWindow.h"
#include "chat/InvitationWindow.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "engine/UserMessages.h"

#include <QApplication>
#include <QPointer>

void HApp::MakeNotifier()
{
    m_notifier = std::make_unique<HNotifier>(*m_prefs, std::make_unique<DBusNotificationSink>());
}

void HApp::NotifyFor(const kit::Message& message)
{
    switch (message.what) {
        case H_MESSAGE_RECEIVED: {
            const auto* said = message.Body<hl::PrivateMessage>();
            if (!said) break;
            // The conversation, or the newest message window, of the sender.
            const uint32_t sock = said->senderId;
            QPointer<QWidget> main(m_mainWindow.get());
            m_notifier->PrivateMessage(
                said->senderNick, said->text, [this, main, sock]() -> QWidget* {
                    if (!main) return nullptr;
                    if (HMsgChatWindow* chat = m_mainWindow->FindMsgChat(uint16_t(sock)))
                        return chat;
                    QWidget* newest = nullptr;
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* msg = qobject_cast<HMsgWindow*>(w);
                            msg && msg->isVisible() && msg->Sock() == sock)
                            newest = msg;
                    return newest ? newest : main.data();
                });
            break;
        }
        case MSG_PRVCHAT_INVITATION: {
            // The invitation box while it waits for its answer, else the room it led to.
            const auto* invitation = message.Body<hl::PrivateChatInvitation>();
            if (!invitation) break;
            const uint32_t pcref = invitation->room;
            QPointer<QWidget> main(m_mainWindow.get());
            m_notifier->Invitation(invitation->inviterNick, [this, main, pcref]() -> QWidget* {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<InvitationWindow*>(w);
                        box && box->isVisible() && box->PrivateChatReference() == pcref)
                        return box;
                if (HPrvChatWindow* room = FindPrvChat(pcref)) return room;
                return main.data();
            });
            break;
        }
        default:
            break;
    }
}
