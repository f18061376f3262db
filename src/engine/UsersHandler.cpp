#include "engine/UsersHandler.h"

#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <utility>

namespace hl {

// --- Commands ---

void UsersHandler::GetUserList()
{
    const uint32_t id = m_context.session.NextTransactionId();
    m_context.events.AddTask("Getting user list...", id, kEngineTaskType);
    m_context.session.AddTaskList(id, TASK_USER_LIST);
    m_context.session.SendData(BuildGetUsersList(id));
    m_context.events.UpdateTask(id, 5);
}

void UsersHandler::SendChat(const hl::SendChat& command)
{
    const std::string text = Wire(command.text);
    if (!m_context.events.TextFits("The chat text", text,
                                   command.emote ? kMaxEmoteText : kMaxChatText))
        return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = command.emote ? BuildEmote(id, text) : BuildChat(id, text);
    if (!request) return m_context.events.ReportUnsendable("The chat text");
    m_context.session.SendData(*request);
}

void UsersHandler::SendPrivateMessage(const hl::SendPrivateMessage& command)
{
    const std::string text = Wire(command.text);
    if (!m_context.events.TextFits("The message", text, kMaxMessageText)) return;
    // The one request that carries the user id in 2 bytes.
    const auto request = BuildMessage(m_context.session.NextTransactionId(), command.userId, text);
    if (!request) return m_context.events.ReportUnsendable("The message");
    m_context.session.SendData(*request);
}

void UsersHandler::GetUserInfo(const UserTarget& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    m_context.events.AddTask("Getting user information ...", id, kEngineTaskType);
    m_context.session.AddTaskList(id, TASK_USER_INFO);
    m_context.events.UpdateTask(id, 5);
    m_context.session.SendData(BuildUserGetInfo(id, command.userId));
}

void UsersHandler::Kick(const UserTarget& command)
{
    m_context.session.SendData(
        BuildUserKick(m_context.session.NextTransactionId(), command.userId));
}

void UsersHandler::KickAndBan(const UserTarget& command)
{
    m_context.session.SendData(
        BuildUserKickBan(m_context.session.NextTransactionId(), command.userId));
}

void UsersHandler::ChangeUser(const hl::ChangeUser& command)
{
    const std::string wireNick = m_context.text.ToWire(command.nick);
    SetOwnUser(wireNick, command.icon);
    // Later servers take the options with it and would otherwise clear them.
    if (m_context.session.ServerVersion() >= kUserOptionsVersion)
        return SendUserState(TRAN_USER_CHANGE);
    const auto request =
        BuildUserChange(m_context.session.NextTransactionId(), wireNick, command.icon);
    if (!request) return m_context.events.ReportUnsendable("The nick");
    m_context.session.SendData(*request);
}

void UsersHandler::Agree()
{
    if (m_context.session.ServerVersion() >= kUserOptionsVersion) SendUserState(TRAN_AGREED);
}

// --- The session's part ---

void UsersHandler::SetOwnUser(std::string wireNick, uint16_t icon)
{
    std::lock_guard guard(m_lock);
    m_own = OwnUser{std::move(wireNick), icon};
}

uint16_t UsersHandler::UserOptions(std::string* autoResponse) const
{
    uint16_t options = 0;
    if (m_context.prefs.GetBool("refuse_messages")) options |= kOptionRefuseMessages;
    if (m_context.prefs.GetBool("refusechat")) options |= kOptionRefuseChat;
    std::string response = m_context.prefs.GetString("auto_response");
    if (!response.empty()) {
        options |= kOptionAutoResponse;
        if (autoResponse) *autoResponse = m_context.text.ToWire(std::move(response));
    }
    return options;
}

void UsersHandler::SendUserState(uint16_t type)
{
    OwnUser own;
    {
        std::lock_guard guard(m_lock);
        own = m_own;
    }
    std::string autoResponse;
    const UserInfo info{own.nick, own.icon, UserOptions(&autoResponse), autoResponse};
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = type == TRAN_AGREED ? BuildAgreed(id, info) : BuildSetUserInfo(id, info);
    if (!request) return m_context.events.ReportUnsendable("The nick or the automatic response");
    m_context.session.SendData(*request);
}

void UsersHandler::LoginAccepted()
{
    std::optional<Agreement> early;
    {
        std::lock_guard guard(m_lock);
        early = std::exchange(m_earlyAgreement, std::nullopt);
    }
    if (early) AnswerAgreement(*early);
}

void UsersHandler::ForgetEarlyAgreement()
{
    std::lock_guard guard(m_lock);
    m_earlyAgreement.reset();
}

std::optional<AccessBits> UsersHandler::Access() const
{
    if (!m_hasAccess.load()) return std::nullopt;
    return AccessBits(m_access.load());
}

void UsersHandler::RemoveAllUsers()
{
    m_context.events.ToMainWindow(kit::Message(MSG_REMOVE_ALL_USERS));
}

// --- Received ---

void UsersHandler::ReceiveUserList(std::span<const uint8_t> transaction)
{
    // The whole list goes as one message: a message per user costs more than the parse.
    UserList list;
    list.users.reserve(FieldCountOf(transaction));
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        if (field.id != FIELD_USER_ENTRY) return m_context.session.Walking();
        if (const auto entry = ReadUserEntry(field.data))
            list.users.push_back(
                User{entry->sock, entry->icon, entry->color, ShownNick(entry->nick)});
        return m_context.session.Walking();
    });
    if (list.users.empty()) return;
    m_context.events.ToMainWindow(kit::Message::Of(H_USER_ADDED, std::move(list)));
}

void UsersHandler::ReceiveUserChanged(std::span<const uint8_t> transaction)
{
    User user;
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        switch (field.id) {
            case FIELD_NICK:
                user.nick = ShownNick(AsText(field.data));
                break;
            case FIELD_USER_ID:
                user.id = uint16_t(field.Integer());
                break;
            case FIELD_ICON:
                user.icon = uint16_t(field.Integer());
                break;
            case FIELD_USER_FLAGS:
                user.flags = uint16_t(field.Integer());
                break;
            default:
                break;
        }
    });
    m_context.events.ToApplication(kit::Message::Of(H_USER_CHANGED, UserChanged{std::move(user)}));
}

void UsersHandler::ReceiveUserLeft(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    m_context.events.ToMainWindow(
        kit::Message::Of(H_USER_REMOVED, UserLeft{uint16_t(fields.Integer(FIELD_USER_ID, 0))}));
}

void UsersHandler::ReceiveChat(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    std::string wire = fields.Text(FIELD_DATA);
    if (wire.empty()) return;
    ChatReceived chat;
    chat.room = fields.Integer(FIELD_CHAT_REF, 0);
    chat.text = Shown(std::move(wire));
    if (fields.Integer(FIELD_CHAT_OPTIONS, 0) == kChatOptionEmote) {
        chat.emote = true;
        if (fields.Has(FIELD_USER_ID)) chat.senderId = uint16_t(fields.Integer(FIELD_USER_ID));
        if (fields.Has(FIELD_NICK)) chat.senderNick = ShownNick(fields.Text(FIELD_NICK));
    }
    const uint32_t what = chat.room != 0 ? H_PRVCHAT_TEXT_RECEIVED : H_CHAT_RECEIVED;
    m_context.events.ToApplication(kit::Message::Of(what, std::move(chat)));
}

void UsersHandler::ReceiveMessage(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    std::string wire = fields.Text(FIELD_DATA);
    if (wire.empty()) return;
    const auto sender = uint16_t(fields.Integer(FIELD_USER_ID, 0));
    if (sender != 0) {
        m_context.events.ToApplication(kit::Message::Of(
            H_MESSAGE_RECEIVED,
            PrivateMessage{sender, ShownNick(fields.Text(FIELD_NICK)), Shown(std::move(wire))}));
    } else {
        // From the server itself: shown as an administrator message.
        m_context.events.ToApplication(
            kit::Message::Of(H_SEND_CHAT, ServerMessage{Shown(std::move(wire)), false}));
    }
}

void UsersHandler::ReceiveAgreement(std::span<const uint8_t> transaction, bool loginPending)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    Agreement agreement{fields.Text(FIELD_DATA), false};
    agreement.none = agreement.text.empty() || fields.Integer(FIELD_NO_AGREEMENT, 0) != 0;
    // Whether it wants an answer depends on the version, which comes with the login reply.
    if (loginPending) {
        std::lock_guard guard(m_lock);
        m_earlyAgreement = std::move(agreement);
        return;
    }
    AnswerAgreement(agreement);
}

void UsersHandler::AnswerAgreement(const Agreement& agreement)
{
    const bool answered = m_context.session.ServerVersion() >= kUserOptionsVersion;
    // A later server that has no agreement to show still waits for the answer to one.
    const bool atOnce = agreement.none || m_agreeByItself.load();
    if (answered && atOnce) SendUserState(TRAN_AGREED);
    if (agreement.none) return;
    m_context.events.ToApplication(kit::Message::Of(
        H_AGREEMENT_RECEIVED, AgreementReceived{Shown(agreement.text), answered && !atOnce}));
}

void UsersHandler::ReceiveUserInfo(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    // The whole text is kept: a field cannot hold more than 65,535 bytes anyway.
    std::string info = fields.Text(FIELD_DATA);
    if (info.empty()) return;
    m_context.events.ToApplication(kit::Message::Of(
        H_USER_INFO_RECEIVED,
        UserInfoReceived{ShownNick(fields.Text(FIELD_NICK)), Shown(std::move(info))}));
}

void UsersHandler::ReceiveSelfInfo(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    const Field* field = fields.Find(FIELD_USER_ACCESS);
    if (!field) return;
    const std::optional<AccessBits> access = AccessBits::FromField(field->data);
    if (!access) return;  // not 64 bits: nothing is known for sure, so nothing is taken away
    m_access = access->Word();
    m_hasAccess = true;
    m_context.events.ToApplication(kit::Message::Of(MSG_USER_ACCESS, UserAccess{access->Word()}));
}

void UsersHandler::ReceiveBroadcast(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    std::string text = fields.Text(FIELD_DATA);
    if (text.empty()) return;
    m_context.events.ToApplication(
        kit::Message::Of(H_SEND_CHAT, ServerMessage{Shown(std::move(text)), true}));
}

// --- Text ---

std::string UsersHandler::Shown(std::string wire) const
{
    TextUtils::ConvertReturnsToLF(wire);
    return m_context.text.FromWire(std::move(wire));
}

std::string UsersHandler::ShownNick(std::string_view wire) const
{
    return m_context.text.FromWire(KeepNick(wire));
}

std::string UsersHandler::Wire(std::string_view text) const
{
    std::string wire = m_context.text.ToWire(std::string(text));
    TextUtils::ConvertReturnCode(wire, 1);
    return wire;
}

}  // namespace hl
