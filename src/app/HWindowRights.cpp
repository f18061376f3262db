// The main window's commands under the user's access bits, and the other users' refusals.

#include "app/HWindow.h"

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "engine/AccessBits.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "kit/AlertRequest.h"
#include "widgets/AccessGate.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"

#include <QAction>
#include <QApplication>

using namespace appmsg;

void HWindow::ApplyAccessRights()
{
    struct Gate {
        const char* action;
        AccessBits::Bit bit;
    };
    static constexpr Gate kGates[] = {
        {"msgbtn", AccessBits::SendMessage},
        {"Send Message", AccessBits::SendMessage},
        {"prvchatbtn", AccessBits::OpenChat},
        {"Private Chat", AccessBits::OpenChat},
        {"infobtn", AccessBits::GetClientInfo},
        {"Get User Information", AccessBits::GetClientInfo},
        {"kickbtn", AccessBits::DisconnectUser},
        {"Kick User", AccessBits::DisconnectUser},
        {"banbtn", AccessBits::DisconnectUser},
        {"Ban User", AccessBits::DisconnectUser},
    };
    const std::optional<AccessBits> access =
        m_app.IsConnected() ? m_app.Engine().Access() : std::nullopt;
    for (const Gate& gate : kGates)
        if (QAction* a = Action(gate.action)) AccessGate::Apply(*a, access, gate.bit);
}

bool HWindow::ForbiddenCommand(uint32_t what)
{
    struct Need {
        uint32_t what;
        AccessBits::Bit bit;
    };
    static constexpr Need kNeeds[] = {
        {kSendMessage, AccessBits::SendMessage}, {kCreatePrvChat, AccessBits::OpenChat},
        {kUserInfo, AccessBits::GetClientInfo},  {kKick, AccessBits::DisconnectUser},
        {kBan, AccessBits::DisconnectUser},
    };
    const std::optional<AccessBits> access =
        m_app.IsConnected() ? m_app.Engine().Access() : std::nullopt;
    for (const Need& need : kNeeds) {
        if (need.what != what || !AccessGate::Forbids(access, need.bit)) continue;
        QApplication::beep();
        ShowNotice(QString::fromStdString(access->WhyNot(need.bit)));
        return true;
    }
    return false;
}

bool HWindow::SelectedUserRefuses(uint16_t flag)
{
    const HUserItem* user = m_userList->SelectedUser();
    if (!user || !(user->Color() & flag)) return false;
    const QString what = flag == hl::kUserFlagRefusesMessages ? QStringLiteral("private messages")
                                                              : QStringLiteral("private chat");
    const QString text = QStringLiteral("%1 does not accept %2.").arg(user->Nick(), what);
    m_app.Messenger().SendMessage(
        kit::MakeAlertRequest("", text.toStdString(), kit::AlertKind::Info));
    return true;
}
