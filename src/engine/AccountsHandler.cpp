#include "engine/AccountsHandler.h"

#include "engine/AccountRequests.h"
#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"

#include <algorithm>
#include <utility>

namespace hl {

namespace {

AccountEntry EntryOf(const AccountRecord& account, const WireText& text)
{
    return AccountEntry{account.login, text.FromWire(account.name), account.access.value_or(0),
                        account.hasPassword};
}

}  // namespace

void AccountsHandler::List()
{
    Send(BuildAccountList(m_context.session.NextTransactionId()), TASK_ACCOUNT_LIST);
}

void AccountsHandler::Get(const AccountGet& command)
{
    Send(BuildAccountGet(m_context.session.NextTransactionId(), command.login), TASK_ACCOUNT);
}

void AccountsHandler::New(const AccountNew& command)
{
    Send(BuildAccountNew(m_context.session.NextTransactionId(), command.login, command.password,
                         m_context.text.ToWire(command.name), command.access),
         TASK_NONE);
}

void AccountsHandler::Set(const AccountSet& command)
{
    const PasswordChange change = !command.password           ? PasswordChange::Keep
                                  : command.password->empty() ? PasswordChange::Remove
                                                              : PasswordChange::Set;
    // The one byte that says "keep it" is a convention of 1.5 and later servers; older ones,
    // and those that give no version (phxd), store it as the new password.
    if (change == PasswordChange::Keep && m_context.session.ServerVersion() < kKeepsPasswordsFrom) {
        static constexpr const char* kGiveItAgain =
            "This server cannot keep an account's password through a change: give the "
            "password again (an empty one removes it). Nothing was changed.";
        m_context.session.RefuseRequest(TRAN_ACCOUNT_SET, kGiveItAgain);
        return;
    }
    Send(BuildAccountSet(m_context.session.NextTransactionId(), command.login, change,
                         command.password.value_or(std::string()),
                         m_context.text.ToWire(command.name), command.access),
         TASK_NONE);
}

void AccountsHandler::Delete(const AccountDelete& command)
{
    Send(BuildAccountDelete(m_context.session.NextTransactionId(), command.login), TASK_NONE);
}

void AccountsHandler::SendBroadcast(const Broadcast& command)
{
    std::string text = m_context.text.ToWire(command.text);
    std::replace(text.begin(), text.end(), '\n', '\r');
    Send(BuildUserBroadcast(m_context.session.NextTransactionId(), text), TASK_NONE);
}

void AccountsHandler::Send(std::optional<Bytes> request, TaskType reply)
{
    if (!request) return m_context.events.ReportUnsendable("The login, name or text");
    const auto header = TransactionHeader::Parse(*request);
    const uint32_t id = header ? header->id : 0;
    if (reply != TASK_NONE) m_context.session.AddTaskList(id, reply);
    // Nothing waits for a request that never went out.
    if (m_context.session.SendData(*request) < 0 && reply != TASK_NONE)
        m_context.session.RemoveTaskList(HLTASK{id, reply});
}

void AccountsHandler::ReceiveList(std::span<const uint8_t> transaction)
{
    AccountList list;
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        if (field.id != FIELD_DATA) return m_context.session.Walking();
        if (const auto account = ReadAccountEntry(field.data))
            list.accounts.push_back(EntryOf(*account, m_context.text));
        return m_context.session.Walking();
    });
    m_context.events.ToApplication(kit::Message::Of(MSG_ACCOUNT_LIST_RECEIVED, std::move(list)));
}

void AccountsHandler::ReceiveAccount(std::span<const uint8_t> transaction)
{
    const auto account = ReadAccount(FieldList::FromTransaction(transaction));
    if (!account) return;
    m_context.events.ToApplication(
        kit::Message::Of(MSG_ACCOUNT_RECEIVED, AccountRead{EntryOf(*account, m_context.text)}));
}

}  // namespace hl
