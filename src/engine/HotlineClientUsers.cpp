// Users, public chat, private messages, the agreement and user information.

#include "engine/HotlineClient.h"

#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "store/TextUtils.h"

// --- Requests ---

void HotlineClient::SendGetUsersList()
{
    const uint32_t id = NextTransactionId();
    AddTask("Getting user list...", id, kEngineTaskType);
    AddTaskList(id, TASK_USER_LIST);
    SendData(hl::BuildGetUsersList(id));
    UpdateTask(id, 5);
}

void HotlineClient::SendChat(std::string_view text, bool emote)
{
    if (!TextFits("The chat text", text, emote ? hl::kMaxEmoteText : hl::kMaxChatText)) return;
    const uint32_t id = NextTransactionId();
    const auto request = emote ? hl::BuildEmote(id, text) : hl::BuildChat(id, text);
    if (!request) return ReportUnsendable("The chat text");
    SendData(*request);
}

void HotlineClient::SendMessage(uint32_t sock, std::string_view text)
{
    // The one request that carries the user id in 2 bytes.
    if (!TextFits("The message", text, hl::kMaxMessageText)) return;
    const auto request = hl::BuildMessage(NextTransactionId(), uint16_t(sock), text);
    if (!request) return ReportUnsendable("The message");
    SendData(*request);
}

void HotlineClient::SendUserGetInfo(uint32_t sock)
{
    const uint32_t id = NextTransactionId();
    AddTask("Getting user information ...", id, kEngineTaskType);
    AddTaskList(id, TASK_USER_INFO);
    UpdateTask(id, 5);
    SendData(hl::BuildUserGetInfo(id, uint16_t(sock)));
}

void HotlineClient::SendUserChange(const std::string& nick, uint16_t icon)
{
    std::string wireNick = nick;
    if (const int32_t encoding = WireEncoding(); encoding != 0) {
        TextUtils::ConvertFromUTF8(wireNick, encoding - 1);
    }
    {
        std::lock_guard guard(m_infoLock);
        m_user = UserState{wireNick, icon};
    }
    // Later servers take the options with it and would otherwise clear them.
    if (ServerVersion() >= hl::kUserOptionsVersion) return SendUserState(hl::TRAN_USER_CHANGE);
    const auto request = hl::BuildUserChange(NextTransactionId(), wireNick, icon);
    if (!request) return ReportUnsendable("The nick");
    SendData(*request);
}

void HotlineClient::SendUserKick(uint32_t sock)
{
    SendData(hl::BuildUserKick(NextTransactionId(), uint16_t(sock)));
}

void HotlineClient::SendUserKickBan(uint32_t sock)
{
    SendData(hl::BuildUserKickBan(NextTransactionId(), uint16_t(sock)));
}

// --- Handlers ---

void HotlineClient::ReceiveUserList()
{
    // The whole list goes as one message: a message per user costs more than the parse.
    kit::Message m(H_USER_ADDED);
    // Room for as many users as the reply has fields, taken once the names exist.
    const size_t room = hl::FieldCountOf(Transaction());
    bool reserved = false;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id != hl::FIELD_USER_ENTRY) return Walking();
        if (const auto entry = hl::ReadUserEntry(field.data)) {
            m.AddInt16("sock", int16_t(entry->sock));
            m.AddInt16("icon", int16_t(entry->icon));
            m.AddInt16("color", int16_t(entry->color));
            m.AddString("nick", hl::KeepNick(entry->nick));
            if (!reserved) {
                for (const char* name : {"sock", "icon", "color", "nick"})
                    m.ReserveValues(name, room);
                reserved = true;
            }
        }
        return Walking();
    });
    if (m.HasField("sock")) PostToMainWindow(std::move(m));
}

void HotlineClient::ReceiveUserChanged()
{
    uint16_t sock = 0, icon = 0, color = 0;
    std::string nick;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        switch (field.id) {
            case hl::FIELD_NICK:
                nick = hl::KeepNick(hl::AsText(field.data));
                break;
            case hl::FIELD_USER_ID:
                sock = uint16_t(field.Integer());
                break;
            case hl::FIELD_ICON:
                icon = uint16_t(field.Integer());
                break;
            case hl::FIELD_USER_FLAGS:
                color = uint16_t(field.Integer());
                break;
            default:
                break;
        }
    });
    ChangeUserItem(sock, icon, color, nick);
}

void HotlineClient::ReceiveUserLeave()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    RemoveUserItem(uint16_t(fields.Integer(hl::FIELD_USER_ID, 0)));
}

void HotlineClient::ReceiveChat()
{
    PostToApplication(kit::Message(SOUND_CHAT));
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    std::string text = fields.Text(hl::FIELD_DATA);
    if (text.empty()) return;
    const uint32_t pcref = fields.Integer(hl::FIELD_CHAT_REF, 0);
    kit::Message m(pcref != 0 ? H_PRVCHAT_TEXT_RECEIVED : H_CHAT_RECEIVED);
    m.AddString("text", text);
    if (pcref != 0) m.AddInt32("pcref", int32_t(pcref));
    // An action line: the view writes it as "*** NICK text", with the sender's nick when the
    // server names the sender, unless the server has written the line so already.
    if (fields.Integer(hl::FIELD_CHAT_OPTIONS, 0) == hl::kChatOptionEmote) {
        m.AddBool("emote", true);
        if (fields.Has(hl::FIELD_USER_ID))
            m.AddInt32("sock", int32_t(uint16_t(fields.Integer(hl::FIELD_USER_ID))));
        if (fields.Has(hl::FIELD_NICK))
            m.AddString("nick", hl::KeepNick(fields.Text(hl::FIELD_NICK)));
    }
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveMessage()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    const std::string text = fields.Text(hl::FIELD_DATA);
    if (text.empty()) return;
    const uint32_t sock = fields.Integer(hl::FIELD_USER_ID, 0);
    if (sock != 0) {
        kit::Message m(H_MESSAGE_RECEIVED);
        m.AddString("text", text);
        m.AddString("nick", hl::KeepNick(fields.Text(hl::FIELD_NICK)));
        m.AddInt32("sock", int32_t(sock));
        PostToApplication(std::move(m));
    } else {
        // From the server itself: shown as an administrator message.
        kit::Message m(H_SEND_CHAT);
        m.AddString("text", text);
        PostToApplication(std::move(m));
    }
}

void HotlineClient::ReceiveAgreement()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    Agreement agreement{fields.Text(hl::FIELD_DATA), false};
    agreement.none = agreement.text.empty() || fields.Integer(hl::FIELD_NO_AGREEMENT, 0) != 0;
    // Whether it wants an answer depends on the version, which comes with the login reply.
    if (m_loginId.load() != 0) {
        m_earlyAgreement = std::move(agreement);
        return;
    }
    AnswerAgreement(agreement);
}

void HotlineClient::AnswerAgreement(const Agreement& agreement)
{
    const bool answered = ServerVersion() >= hl::kUserOptionsVersion;
    // A later server that has no agreement to show still waits for the answer to one.
    const bool atOnce = agreement.none || m_agreeByItself.load();
    if (answered && atOnce) SendUserState(hl::TRAN_AGREED);
    if (agreement.none) return;
    kit::Message m(H_AGREEMENT_RECEIVED);
    m.AddString("text", agreement.text);
    m.AddBool("agree", answered && !atOnce);
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveUserInfo()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    // The whole text is kept: a field cannot hold more than 65,535 bytes anyway.
    std::string info = fields.Text(hl::FIELD_DATA);
    if (info.empty()) return;
    TextUtils::ConvertReturnsToLF(info);
    kit::Message m(H_USER_INFO_RECEIVED);
    m.AddString("nick", hl::KeepNick(fields.Text(hl::FIELD_NICK)));
    m.AddString("info", info);
    PostToApplication(std::move(m));
}

// --- Events ---

void HotlineClient::ChangeUserItem(uint16_t sock, uint16_t icon, uint16_t color,
                                   const std::string& nick)
{
    kit::Message m(H_USER_CHANGED);
    m.AddInt16("sock", int16_t(sock));
    m.AddInt16("icon", int16_t(icon));
    m.AddInt16("color", int16_t(color));
    m.AddString("nick", nick);
    PostToApplication(std::move(m));
}

void HotlineClient::RemoveUserItem(uint16_t sock)
{
    kit::Message m(H_USER_REMOVED);
    m.AddInt16("sock", int16_t(sock));
    PostToMainWindow(std::move(m));
}

void HotlineClient::RemoveAllUsers()
{
    PostToMainWindow(kit::Message(MSG_REMOVE_ALL_USERS));
}
