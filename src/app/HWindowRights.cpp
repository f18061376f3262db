// The main window's commands under the user's access bits, and the other users' refusals.

#include "app/HWindow.h"

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/MainCommands.h"
#include "engine/AccessBits.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "kit/AlertRequest.h"
#include "widgets/AccessGate.h"
#include "widgets/AccessWords.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"

#include <QAction>
#include <QApplication>

using namespace appmsg;

namespace {

constexpr AccessBits::Bit kMessageRight[] = {AccessBits::SendMessage};
constexpr AccessBits::Bit kChatRight[] = {AccessBits::OpenChat};
constexpr AccessBits::Bit kInfoRight[] = {AccessBits::GetClientInfo};
constexpr AccessBits::Bit kDisconnectRight[] = {AccessBits::DisconnectUser};
constexpr AccessBits::Bit kBroadcastRight[] = {AccessBits::Broadcast};
// Any one of them is enough to open the accounts window; it gates its own parts.
constexpr AccessBits::Bit kAccountRights[] = {AccessBits::OpenUser, AccessBits::ModifyUser,
                                              AccessBits::CreateUser, AccessBits::DeleteUser};

constexpr MainCommandRule kRules[] = {
    {MainCommand::Connect, kConnectWindow, CommandNeeds::Nothing, {}},
    {MainCommand::Disconnect, kDisconnect, CommandNeeds::Connection, {}},
    {MainCommand::SendMessage, kSendMessage, CommandNeeds::SelectedUser, kMessageRight},
    {MainCommand::PrivateChat, kCreatePrvChat, CommandNeeds::SelectedUser, kChatRight},
    {MainCommand::UserInfo, kUserInfo, CommandNeeds::SelectedUser, kInfoRight},
    {MainCommand::Kick, kKick, CommandNeeds::SelectedUser, kDisconnectRight},
    {MainCommand::Ban, kBan, CommandNeeds::SelectedUser, kDisconnectRight},
    {MainCommand::News, kNews, CommandNeeds::Login, {}},
    {MainCommand::Files, kFiles, CommandNeeds::Login, {}},
    {MainCommand::Tasks, kTasks, CommandNeeds::Nothing, {}},
    {MainCommand::Servers, kTracker, CommandNeeds::Nothing, {}},
    {MainCommand::Accounts, kAccounts, CommandNeeds::Login, kAccountRights},
    {MainCommand::Broadcast, kBroadcast, CommandNeeds::Login, kBroadcastRight},
    {MainCommand::OpenDownloads, kOpenDownloads, CommandNeeds::Nothing, {}},
    {MainCommand::AddBookmark, kAddBookmark, CommandNeeds::Nothing, {}},
    {MainCommand::EditBookmarks, kEditBookmarks, CommandNeeds::Nothing, {}},
    {MainCommand::RescanBookmarks, kRescanBookmarks, CommandNeeds::Nothing, {}},
    {MainCommand::Preferences, kPreferences, CommandNeeds::Nothing, {}},
};

// The table is in the enum's order, so a command is its own index.
constexpr bool InEnumOrder()
{
    for (size_t i = 0; i < std::size(kRules); ++i)
        if (size_t(kRules[i].command) != i) return false;
    return true;
}
static_assert(InEnumOrder() && std::size(kRules) == size_t(MainCommand::Preferences) + 1);

// True when the server has sent access bits and they hold none of the rule's rights.
bool Forbids(const std::optional<AccessBits>& access, const MainCommandRule& rule)
{
    if (!access || rule.rights.empty()) return false;
    for (const AccessBits::Bit bit : rule.rights)
        if (access->Allows(bit)) return false;
    return true;
}

}  // namespace

std::span<const MainCommandRule> MainCommandRules()
{
    return kRules;
}

const MainCommandRule& RuleOf(MainCommand command)
{
    return kRules[size_t(command)];
}

const MainCommandRule* RuleOfMessage(uint32_t what)
{
    for (const MainCommandRule& rule : kRules)
        if (rule.what == what) return &rule;
    return nullptr;
}

void HWindow::ApplyAccessRights()
{
    const std::optional<AccessBits> access =
        m_app.IsConnected() ? m_app.Engine().Access() : std::nullopt;
    for (const MainCommandRule& rule : kRules) {
        if (rule.rights.empty()) continue;
        // Allowed: the gate is given no bits, so the action's own tip is back.
        const std::optional<AccessBits> gate = Forbids(access, rule) ? access : std::nullopt;
        for (const CommandPlace place : {CommandPlace::Menu, CommandPlace::Toolbar})
            if (QAction* a = Action(rule.command, place))
                AccessGate::Apply(*a, gate, rule.rights.front());
    }
}

bool HWindow::ForbiddenCommand(uint32_t what)
{
    const MainCommandRule* rule = RuleOfMessage(what);
    if (!rule) return false;
    const std::optional<AccessBits> access =
        m_app.IsConnected() ? m_app.Engine().Access() : std::nullopt;
    if (!Forbids(access, *rule)) return false;
    QApplication::beep();
    ShowNotice(AccessWords::WhyNot(*access, rule->rights.front()));
    return true;
}

bool HWindow::SelectedUserRefuses(uint16_t flag)
{
    const HUserItem* user = m_userList->SelectedUser();
    if (!user || !(user->Color() & flag)) return false;
    const QString text = flag == hl::kUserFlagRefusesMessages
                             ? tr("%1 does not accept private messages.").arg(user->Nick())
                             : tr("%1 does not accept private chat.").arg(user->Nick());

    m_app.Messenger().SendMessage(
        kit::MakeAlertRequest("", text.toStdString(), kit::AlertKind::Info));
    return true;
}
