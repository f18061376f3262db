// The server's accounts as an administrator sees them (list, read, create, change, delete) and
// the administrator's broadcast to everyone online.

#include "engine/HotlineClient.h"

#include "engine/AccountRequests.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/TransactionHeader.h"
#include "store/TextUtils.h"

#include <algorithm>

namespace {

// The first server version known to keep a password that a change leaves out.
constexpr int32_t kKeepsPasswordsFrom = 150;

void AddAccountFields(kit::Message& m, const hl::AccountRecord& account, std::string name)
{
    m.AddString("login", account.login);
    m.AddString("name", name);
    m.AddInt64("access", int64_t(account.access.value_or(0)));
    m.AddBool("has_password", account.hasPassword);
}

}  // namespace

std::string HotlineClient::ToWire(std::string text) const
{
    if (const int32_t encoding = WireEncoding(); encoding != 0)
        TextUtils::ConvertFromUTF8(text, encoding - 1);
    return text;
}

std::string HotlineClient::FromWire(std::string text) const
{
    if (const int32_t encoding = WireEncoding(); encoding != 0)
        TextUtils::ConvertToUTF8(text, encoding - 1);
    return text;
}

bool HotlineClient::RunAccountCommand(const kit::Message& message)
{
    switch (message.what) {
        case MSG_ACCOUNT_LIST:
        case MSG_ACCOUNT_GET:
        case MSG_ACCOUNT_NEW:
        case MSG_ACCOUNT_SET:
        case MSG_ACCOUNT_DELETE:
        case MSG_BROADCAST:
            break;
        default:
            return false;
    }
    const std::string login = message.GetString("login");
    const std::string name = ToWire(message.GetString("name"));
    const auto access = uint64_t(message.GetInt64("access"));
    switch (message.what) {
        case MSG_ACCOUNT_LIST:
            SendAccountRequest(hl::BuildAccountList(NextTransactionId()), TASK_ACCOUNT_LIST);
            return true;
        case MSG_ACCOUNT_GET:
            SendAccountRequest(hl::BuildAccountGet(NextTransactionId(), login), TASK_ACCOUNT);
            return true;
        case MSG_ACCOUNT_NEW:
            SendAccountRequest(hl::BuildAccountNew(NextTransactionId(), login,
                                                   message.GetString("password"), name, access),
                               TASK_NONE);
            return true;
        case MSG_ACCOUNT_SET: {
            std::string password;
            const bool given = message.FindString("password", &password);
            const hl::PasswordChange change = !given             ? hl::PasswordChange::Keep
                                              : password.empty() ? hl::PasswordChange::Remove
                                                                 : hl::PasswordChange::Set;
            // The one byte that says "keep it" is a convention of 1.5 and later servers; older
            // ones, and those that give no version (phxd), store it as the new password.
            if (change == hl::PasswordChange::Keep && ServerVersion() < kKeepsPasswordsFrom) {
                static constexpr const char* kGiveItAgain =
                    "This server cannot keep an account's password through a change: give the "
                    "password again (an empty one removes it). Nothing was changed.";
                RefuseRequest(hl::TRAN_ACCOUNT_SET, kGiveItAgain);
                return true;
            }
            SendAccountRequest(
                hl::BuildAccountSet(NextTransactionId(), login, change, password, name, access),
                TASK_NONE);
            return true;
        }
        case MSG_ACCOUNT_DELETE:
            SendAccountRequest(hl::BuildAccountDelete(NextTransactionId(), login), TASK_NONE);
            return true;
        case MSG_BROADCAST: {
            std::string text = ToWire(message.GetString("text"));
            std::replace(text.begin(), text.end(), '\n', '\r');
            SendAccountRequest(hl::BuildUserBroadcast(NextTransactionId(), text), TASK_NONE);
            return true;
        }
        default:
            return false;
    }
}

void HotlineClient::SendAccountRequest(std::optional<hl::Bytes> request, TaskType task)
{
    if (!request) return ReportUnsendable("The login, name or text");
    const auto header = hl::TransactionHeader::Parse(*request);
    const uint32_t id = header ? header->id : 0;
    if (task != TASK_NONE) AddTaskList(id, task);
    // Nothing waits for a request that never went out.
    if (SendData(*request) < 0 && task != TASK_NONE) RemoveTaskList(HLTASK{id, task});
}

void HotlineClient::ReceiveAccountList()
{
    kit::Message list(MSG_ACCOUNT_LIST_RECEIVED);
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id != hl::FIELD_DATA) return Walking();
        if (const auto account = hl::ReadAccountEntry(field.data))
            AddAccountFields(list, *account, FromWire(account->name));
        return Walking();
    });
    PostToApplication(std::move(list));
}

void HotlineClient::ReceiveAccount()
{
    const auto account = hl::ReadAccount(hl::FieldList::FromTransaction(Transaction()));
    if (!account) return;
    kit::Message m(MSG_ACCOUNT_RECEIVED);
    AddAccountFields(m, *account, FromWire(account->name));
    PostToApplication(std::move(m));
}
