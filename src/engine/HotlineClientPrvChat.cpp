// Private chat rooms: creating one with a user, joining, inviting, declining, leaving, text
// and topic, and the server's news of members and topics. The engine keeps no room state but
// the joins that wait for their member lists; the application knows which rooms are open.

#include "engine/HotlineClient.h"

#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "store/HPrefs.h"

#include <algorithm>
#include <vector>

// --- Requests ---

void HotlineClient::SendChatCreate(uint32_t sock)
{
    const uint32_t id = NextTransactionId();
    AddTaskList(id, TASK_PRVCHAT_CREATE);
    SendData(hl::BuildChatCreate(id, uint16_t(sock)));
}

void HotlineClient::SendChatJoin(uint32_t pcref, bool rejoin)
{
    const uint32_t id = NextTransactionId();
    // Both entries go in before the join goes out, so its member list always finds them.
    {
        kit::AutoLock lock(m_listLock);
        m_prvChatJoins.push_back(PendingPrvChatJoin{pcref, id, rejoin});
    }
    AddTaskList(id, TASK_PRVCHAT_JOIN);
    if (!rejoin) {
        kit::Message joined(H_PRVCHAT_JOINED);
        joined.AddInt32("pcref", int32_t(pcref));
        PostToApplication(std::move(joined));
    }
    SendData(hl::BuildChatJoin(id, pcref));
}

bool HotlineClient::ReceiveRejoinError(uint32_t id)
{
    uint32_t pcref = 0;
    {
        kit::AutoLock lock(m_listLock);
        auto found = std::find_if(m_prvChatJoins.begin(), m_prvChatJoins.end(),
                                  [id](const PendingPrvChatJoin& entry) { return entry.id == id; });
        if (found == m_prvChatJoins.end() || !found->rejoin) return false;
        pcref = found->pcref;
        m_prvChatJoins.erase(found);
    }
    std::string text;
    for (const std::string& line : ReplyErrorTexts()) text += (text.empty() ? "" : " ") + line;
    kit::Message failed(MSG_PRVCHAT_REJOIN_FAILED);
    failed.AddInt32("pcref", int32_t(pcref));
    failed.AddString("text", text);
    PostToApplication(std::move(failed));
    return true;
}

void HotlineClient::SendChatInvite(uint32_t pcref, uint32_t sock)
{
    SendData(hl::BuildChatInvite(NextTransactionId(), pcref, uint16_t(sock)));
}

void HotlineClient::SendDeclineChat(uint32_t pcref)
{
    SendData(hl::BuildDeclineChat(NextTransactionId(), pcref));
}

void HotlineClient::SendChatLeave(uint32_t pcref)
{
    SendData(hl::BuildChatLeave(NextTransactionId(), pcref));
}

void HotlineClient::SendChatChat(uint32_t pcref, std::string_view text)
{
    if (!TextFits("The chat text", text, hl::kMaxPrvChatText)) return;
    const auto request = hl::BuildChatChat(NextTransactionId(), pcref, text);
    if (!request) return ReportUnsendable("The chat text");
    SendData(*request);
}

void HotlineClient::SendPrvChatTopicChange(std::string_view text, uint32_t pcref)
{
    const auto request = hl::BuildPrvChatTopicChange(NextTransactionId(), text, pcref);
    if (!request) return ReportUnsendable("The topic");
    SendData(*request);
}

// --- Replies and notifications ---

void HotlineClient::ReceiveChatInvite(bool asReply)
{
    std::string nick;
    uint32_t pcref = 0;
    uint32_t sock = 0;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        switch (field.id) {
            case hl::FIELD_NICK:
                nick = field.Text();
                break;
            case hl::FIELD_CHAT_REF:
                pcref = field.Integer();
                break;
            case hl::FIELD_USER_ID:
                sock = field.Integer();
                break;
            default:
                break;
        }
    });
    if (asReply) return ReceiveChatCreated();
    if (m_prefs.GetBool("refusechat")) {
        SendDeclineChat(pcref);
        return;
    }
    PostToApplication(kit::Message(SOUND_INVITATION));
    kit::Message invitation(MSG_PRVCHAT_INVITATION);
    invitation.AddString("nick", nick);
    invitation.AddInt32("sock", int32_t(sock));
    invitation.AddInt32("pcref", int32_t(pcref));
    PostToApplication(std::move(invitation));
}

void HotlineClient::ReceiveChatCreated()
{
    // The creator is a member as soon as the room exists, so no join follows (servers refuse
    // one with "You were not invited to this chat."). The room opens with the users the reply
    // names, the creator first; each 103 after the first starts the next one. What comes
    // before the first 103 is the first member's too: mobius puts the nick ahead of the id.
    struct Member {
        uint16_t sock = 0, icon = 0, color = 0;
        std::string nick;
    };
    std::vector<Member> members(1);
    bool hasId = false;
    uint32_t pcref = 0;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id == hl::FIELD_CHAT_REF) {
            pcref = field.Integer();
            return;
        }
        if (field.id == hl::FIELD_USER_ID) {
            if (hasId) members.emplace_back();
            hasId = true;
            members.back().sock = uint16_t(field.Integer());
        }
        if (field.id == hl::FIELD_ICON) members.back().icon = uint16_t(field.Integer());
        if (field.id == hl::FIELD_USER_FLAGS) members.back().color = uint16_t(field.Integer());
        if (field.id == hl::FIELD_NICK) members.back().nick = hl::KeepNick(field.Text());
    });
    if (!hasId) members.clear();
    if (pcref == 0) return;  // a reply that names no room has nothing to open
    kit::Message joined(H_PRVCHAT_JOINED);
    joined.AddInt32("pcref", int32_t(pcref));
    PostToApplication(std::move(joined));
    kit::Message list(H_PRVCHAT_USER_LIST);
    if (members.empty()) list.AddInt32("pcref", int32_t(pcref));
    // The creator listed first is the user: the one place a server says which id is theirs.
    if (!members.empty()) list.AddInt16("self", int16_t(members.front().sock));
    for (const Member& member : members) {
        list.AddInt32("pcref", int32_t(pcref));
        list.AddInt16("sock", int16_t(member.sock));
        list.AddInt16("icon", int16_t(member.icon));
        list.AddInt16("color", int16_t(member.color));
        list.AddString("nick", member.nick);
    }
    PostToApplication(std::move(list));
}

void HotlineClient::ReceivePrvChatUserList()
{
    const uint32_t id = TransactionIdOf();
    uint32_t pcref = 0;
    {
        kit::AutoLock lock(m_listLock);
        auto found = std::find_if(m_prvChatJoins.begin(), m_prvChatJoins.end(),
                                  [id](const PendingPrvChatJoin& entry) { return entry.id == id; });
        if (found != m_prvChatJoins.end()) {
            pcref = found->pcref;
            m_prvChatJoins.erase(found);
        }
    }
    kit::Message m(H_PRVCHAT_USER_LIST);
    std::optional<std::string> topic;
    size_t members = 0;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id == hl::FIELD_CHAT_TOPIC) {
            topic = field.Text();
        } else if (field.id == hl::FIELD_USER_ENTRY) {
            const auto member = hl::ReadMemberRecord(field.data);
            if (!member) return;
            m.AddInt32("pcref", int32_t(pcref));
            m.AddInt16("sock", int16_t(member->sock));
            m.AddInt16("icon", int16_t(member->icon));
            m.AddInt16("color", int16_t(member->color));
            m.AddString("nick", hl::KeepNick(member->nick));
            ++members;
        }
    });
    if (members == 0) m.AddInt32("pcref", int32_t(pcref));
    if (topic) m.AddString("topic", *topic);
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveChatUserChange()
{
    std::string nick;
    uint32_t sock = 0, icon = 0, color = 0, pcref = 0;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        switch (field.id) {
            case hl::FIELD_NICK:
                nick = hl::KeepNick(hl::AsText(field.data));
                break;
            case hl::FIELD_USER_ID:
                sock = field.Integer();
                break;
            case hl::FIELD_ICON:
                icon = field.Integer();
                break;
            case hl::FIELD_USER_FLAGS:
                color = field.Integer();
                break;
            case hl::FIELD_CHAT_REF:
                pcref = field.Integer();
                break;
            default:
                break;
        }
    });
    kit::Message m(H_PRVCHAT_USER_CHANGED);
    m.AddInt32("pcref", int32_t(pcref));
    m.AddInt16("sock", int16_t(sock));
    m.AddInt16("icon", int16_t(icon));
    m.AddInt16("color", int16_t(color));
    m.AddString("nick", nick);
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveChatUserLeave()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    kit::Message m(H_PRVCHAT_USER_LEFT);
    m.AddInt32("pcref", int32_t(fields.Integer(hl::FIELD_CHAT_REF, 0)));
    m.AddInt32("sock", int32_t(fields.Integer(hl::FIELD_USER_ID, 0)));
    PostToApplication(std::move(m));
}

void HotlineClient::ReceivePrvChatTopicChanged()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    const uint32_t pcref = fields.Integer(hl::FIELD_CHAT_REF, 0);
    const std::string topic = fields.Text(hl::FIELD_CHAT_TOPIC);
    // A cleared topic is not passed on, nor one that belongs to no room.
    if (topic.empty() || pcref == 0) return;
    kit::Message m(H_PRVCHAT_TOPIC_CHANGED);
    m.AddString("text", topic);
    m.AddInt32("pcref", int32_t(pcref));
    PostToApplication(std::move(m));
}
