/*
 * Carries private chat between the application and the server: commands become transactions, and
 * replies and pushed notices become typed events. Outgoing text is converted to the server's
 * encoding, and incoming text to UTF-8. The only state is the list of joins waiting for their
 * member lists, guarded by the context's list lock. A join is recorded there with its transaction
 * id, and its reply, its failure or a clear removes it. Creating a room needs no such entry,
 * because that reply names the room itself.
 */
#include "engine/PrivateChatHandler.h"

#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "kit/Locker.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace hl {

namespace {

// Gives 0 when the header does not parse.
uint32_t IdOf(std::span<const uint8_t> transaction)
{
    const auto header = TransactionHeader::Parse(transaction);
    return header ? header->id : 0;
}

}  // namespace

// --- Requests ---

void PrivateChatHandler::Create(const PrivateChatCreate& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    // The task is recorded before the request goes out, so a quick reply already finds it.
    m_context.session.AddTaskList(id, TASK_PRVCHAT_CREATE);
    m_context.session.SendData(BuildChatCreate(id, command.userId));
}

void PrivateChatHandler::Join(const PrivateChatJoin& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    // Both entries go in before the join goes out, so its member list always finds them.
    {
        kit::AutoLock lock(m_context.listLock);
        m_joins.push_back(PendingJoin{command.room, id, command.rejoin});
    }
    m_context.session.AddTaskList(id, TASK_PRVCHAT_JOIN);
    if (!command.rejoin) {
        // Posted before the join is sent, so the application hears of the room before its member
        // list can arrive. A rejoined room is already on show and skips this.
        m_context.events.ToApplication(
            kit::Message::Of(H_PRVCHAT_JOINED, PrivateChatRoom{command.room}));
    }
    m_context.session.SendData(BuildChatJoin(id, command.room));
}

bool PrivateChatHandler::JoinFailed(uint32_t id, const std::string& reason)
{
    uint32_t room = 0;
    {
        kit::AutoLock lock(m_context.listLock);
        auto found = std::find_if(m_joins.begin(), m_joins.end(),
                                  [id](const PendingJoin& entry) { return entry.id == id; });
        // An ordinary join is left in the list and answered with false, so the caller handles the
        // refusal in its usual way. Only a rejoin is taken out and reported here.
        if (found == m_joins.end() || !found->rejoin) return false;
        room = found->room;
        m_joins.erase(found);
    }
    // The room number was copied out under the lock, which is released before the event is posted.
    m_context.events.ToApplication(
        kit::Message::Of(MSG_PRVCHAT_REJOIN_FAILED, PrivateChatRejoinFailed{room, reason}));
    return true;
}

void PrivateChatHandler::Invite(const PrivateChatInvite& command)
{
    m_context.session.SendData(
        BuildChatInvite(m_context.session.NextTransactionId(), command.room, command.userId));
}

void PrivateChatHandler::Decline(const PrivateChatRoom& command)
{
    m_context.session.SendData(
        BuildDeclineChat(m_context.session.NextTransactionId(), command.room));
}

void PrivateChatHandler::Leave(const PrivateChatRoom& command)
{
    m_context.session.SendData(BuildChatLeave(m_context.session.NextTransactionId(), command.room));
}

void PrivateChatHandler::Send(const PrivateChatSend& command)
{
    std::string text = m_context.text.ToWire(command.text);
    TextUtils::ConvertReturnCode(text, 1);
    // The limit is tested on the text as it will be sent, after both conversions, because its
    // length in the server's encoding can differ from its UTF-8 length.
    if (!m_context.events.TextFits("The chat text", text, kMaxPrvChatText)) return;
    const auto request = BuildChatChat(m_context.session.NextTransactionId(), command.room, text);
    if (!request) return m_context.events.ReportUnsendable("The chat text");
    m_context.session.SendData(*request);
}

void PrivateChatHandler::SetTopic(const PrivateChatTopic& command)
{
    const auto request = BuildPrvChatTopicChange(
        m_context.session.NextTransactionId(), m_context.text.ToWire(command.topic), command.room);
    if (!request) return m_context.events.ReportUnsendable("The topic");
    m_context.session.SendData(*request);
}

// --- Replies and notifications ---

void PrivateChatHandler::ReceiveInvitation(std::span<const uint8_t> transaction)
{
    PrivateChatInvitation invitation;
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        switch (field.id) {
            case FIELD_NICK:
                invitation.inviterNick = field.Text();
                TextUtils::ConvertReturnsToLF(invitation.inviterNick);
                invitation.inviterNick = m_context.text.FromWire(std::move(invitation.inviterNick));
                break;
            case FIELD_CHAT_REF:
                invitation.room = field.Integer();
                break;
            case FIELD_USER_ID:
                invitation.inviterId = uint16_t(field.Integer());
                break;
            default:
                break;
        }
    });
    // This test waits until the fields are read, because declining needs the room number. A
    // refused invitation makes no sound and posts no event.
    if (m_context.prefs.GetBool("refusechat")) return Decline(PrivateChatRoom{invitation.room});
    // The sound goes out ahead of the invitation, which is moved into its message on the next
    // line.
    m_context.events.ToApplication(kit::Message(SOUND_INVITATION));
    m_context.events.ToApplication(kit::Message::Of(MSG_PRVCHAT_INVITATION, std::move(invitation)));
}

void PrivateChatHandler::ReceiveCreated(std::span<const uint8_t> transaction)
{
    // The creator is a member as soon as the room exists, so no join follows (servers refuse
    // one with "You were not invited to this chat."). The room opens with the users the reply
    // names, the creator first; each 103 after the first starts the next one. What comes
    // before the first 103 is the first member's too: mobius puts the nick ahead of the id.
    PrivateChatMembers list;
    // One blank member is there from the start, so that back() is valid for a nick, icon or flags
    // that arrive before the first user id.
    list.members.resize(1);
    bool hasId = false;
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        if (field.id == FIELD_CHAT_REF) {
            list.room = field.Integer();
            return;
        }
        if (field.id == FIELD_USER_ID) {
            // The first id fills the blank member and later ones each add another. The fields nick
            // "Ann", id 5, id 7, nick "Bob" give member 5 with "Ann" and member 7 with "Bob".
            if (hasId) list.members.emplace_back();
            hasId = true;
            list.members.back().id = uint16_t(field.Integer());
        }
        if (field.id == FIELD_ICON) list.members.back().icon = uint16_t(field.Integer());
        if (field.id == FIELD_USER_FLAGS) list.members.back().flags = uint16_t(field.Integer());
        if (field.id == FIELD_NICK) list.members.back().nick = ShownNick(field.Text());
    });
    // Without any user id the blank member stands for nobody, even if a nick was read into it. The
    // list then goes out empty and `self` stays unset.
    if (!hasId) list.members.clear();
    if (list.room == 0) return;  // a reply that names no room has nothing to open
    // The room must be announced before its list, so that the application has it open when the
    // members arrive.
    m_context.events.ToApplication(kit::Message::Of(H_PRVCHAT_JOINED, PrivateChatRoom{list.room}));
    // The creator listed first is the user: the one place a server says which id is theirs.
    if (!list.members.empty()) list.self = list.members.front().id;
    m_context.events.ToApplication(kit::Message::Of(H_PRVCHAT_USER_LIST, std::move(list)));
}

// The room is taken from the pending join with the same transaction id, not from the reply's
// fields. Erasing the entry in the same locked step means a join is matched once. When no join
// matches, the room stays 0 and the list is still posted.
void PrivateChatHandler::ReceiveMembers(std::span<const uint8_t> transaction)
{
    const uint32_t id = IdOf(transaction);
    PrivateChatMembers list;
    {
        kit::AutoLock lock(m_context.listLock);
        auto found = std::find_if(m_joins.begin(), m_joins.end(),
                                  [id](const PendingJoin& entry) { return entry.id == id; });
        if (found != m_joins.end()) {
            list.room = found->room;
            m_joins.erase(found);
        }
    }
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        if (field.id == FIELD_CHAT_TOPIC) {
            // The topic is optional, so a reply without this field leaves it unset, which differs
            // from an empty topic.
            list.topic = m_context.text.FromWire(field.Text());
        } else if (field.id == FIELD_USER_ENTRY) {
            const auto member = ReadMemberRecord(field.data);
            // This return leaves only the lambda: a record that cannot be read is skipped and the
            // members after it are still added.
            if (!member) return;
            list.members.push_back(
                User{member->sock, member->icon, member->color, ShownNick(member->nick)});
        }
    });
    m_context.events.ToApplication(kit::Message::Of(H_PRVCHAT_USER_LIST, std::move(list)));
}

// Posts one event for a newcomer and for a change alike. Fields the server left out keep their
// default values, so the receiver cannot tell them from sent defaults.
void PrivateChatHandler::ReceiveMemberChanged(std::span<const uint8_t> transaction)
{
    PrivateChatMemberChanged changed;
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        switch (field.id) {
            case FIELD_NICK:
                changed.member.nick = ShownNick(AsText(field.data));
                break;
            case FIELD_USER_ID:
                changed.member.id = uint16_t(field.Integer());
                break;
            case FIELD_ICON:
                changed.member.icon = uint16_t(field.Integer());
                break;
            case FIELD_USER_FLAGS:
                changed.member.flags = uint16_t(field.Integer());
                break;
            case FIELD_CHAT_REF:
                changed.room = field.Integer();
                break;
            default:
                break;
        }
    });
    m_context.events.ToApplication(kit::Message::Of(H_PRVCHAT_USER_CHANGED, std::move(changed)));
}

void PrivateChatHandler::ReceiveMemberLeft(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    // A missing room or user id is passed on as 0.
    m_context.events.ToApplication(kit::Message::Of(
        H_PRVCHAT_USER_LEFT, PrivateChatMemberLeft{uint32_t(fields.Integer(FIELD_CHAT_REF, 0)),
                                                   uint16_t(fields.Integer(FIELD_USER_ID, 0))}));
}

void PrivateChatHandler::ReceiveTopic(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    const uint32_t room = fields.Integer(FIELD_CHAT_REF, 0);
    const std::string topic = fields.Text(FIELD_CHAT_TOPIC);
    // A cleared topic is not passed on, nor one that belongs to no room.
    if (topic.empty() || room == 0) return;
    m_context.events.ToApplication(kit::Message::Of(
        H_PRVCHAT_TOPIC_CHANGED, PrivateChatTopic{room, m_context.text.FromWire(topic)}));
}

// --- Pending joins ---

void PrivateChatHandler::Clear()
{
    kit::AutoLock lock(m_context.listLock);
    m_joins.clear();
}

void PrivateChatHandler::Drop(const HLTASK& task)
{
    // Other kinds of task have no entry in this list, so they return before the lock is taken.
    // Dropping a join that JoinFailed has already removed matches nothing and does no harm.
    if (task.type != TASK_PRVCHAT_JOIN) return;
    kit::AutoLock lock(m_context.listLock);
    m_joins.remove_if([&task](const PendingJoin& entry) { return entry.id == task.id; });
}

size_t PrivateChatHandler::PendingCount() const
{
    kit::AutoLock lock(m_context.listLock);
    return m_joins.size();
}

// The nick is cut first and converted afterwards, so the limit applies to the server's bytes. The
// UTF-8 result may be longer than that limit.
std::string PrivateChatHandler::ShownNick(std::string_view wire) const
{
    return m_context.text.FromWire(KeepNick(wire));
}

}  // namespace hl
