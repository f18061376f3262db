#include "engine/AccountRequests.h"

#include "engine/AccessBits.h"
#include "engine/Field.h"
#include "engine/TransactionBuilder.h"

namespace hl {

namespace {

TransactionBuilder& AddAccess(TransactionBuilder& b, uint64_t access)
{
    return b.AddInt64(FIELD_USER_ACCESS, access);
}

}  // namespace

Bytes BuildAccountList(uint32_t id)
{
    return *TransactionBuilder(TRAN_ACCOUNT_LIST, id).Build();
}

Request BuildAccountGet(uint32_t id, std::string_view login)
{
    return TransactionBuilder(TRAN_ACCOUNT_GET, id).AddText(FIELD_LOGIN, login).Build();
}

Request BuildAccountNew(uint32_t id, std::string_view login, std::string_view password,
                        std::string_view name, uint64_t access)
{
    TransactionBuilder b(TRAN_ACCOUNT_NEW, id);
    b.AddComplemented(FIELD_LOGIN, login);
    if (!password.empty()) b.AddComplemented(FIELD_PASSWORD, password);
    b.AddText(FIELD_NICK, name);
    return AddAccess(b, access).Build();
}

Request BuildAccountSet(uint32_t id, std::string_view login, PasswordChange change,
                        std::string_view password, std::string_view name, uint64_t access)
{
    TransactionBuilder b(TRAN_ACCOUNT_SET, id);
    b.AddComplemented(FIELD_LOGIN, login);
    static constexpr uint8_t kKeep[] = {0};
    if (change == PasswordChange::Keep) b.AddBytes(FIELD_PASSWORD, kKeep);
    // An empty new password would read as "keep" to nobody and "remove" to some: say remove.
    if (change == PasswordChange::Set && !password.empty())
        b.AddComplemented(FIELD_PASSWORD, password);
    b.AddText(FIELD_NICK, name);
    return AddAccess(b, access).Build();
}

Request BuildAccountDelete(uint32_t id, std::string_view login)
{
    return TransactionBuilder(TRAN_ACCOUNT_DELETE, id).AddComplemented(FIELD_LOGIN, login).Build();
}

Request BuildUserBroadcast(uint32_t id, std::string_view text)
{
    return TransactionBuilder(TRAN_USER_BROADCAST, id).AddText(FIELD_DATA, text).Build();
}

std::optional<AccountRecord> ReadAccount(const FieldList& fields)
{
    const Field* login = fields.Find(FIELD_LOGIN);
    if (!login || login->data.empty()) return std::nullopt;
    AccountRecord account;
    account.login = Complement(login->Text());
    account.name = fields.Text(FIELD_NICK);
    if (const Field* access = fields.Find(FIELD_USER_ACCESS)) {
        if (const auto bits = AccessBits::FromField(access->data)) account.access = bits->Word();
    }
    account.hasPassword = fields.Has(FIELD_PASSWORD);
    return account;
}

std::optional<AccountRecord> ReadAccountEntry(std::span<const uint8_t> data)
{
    if (data.size() < kFieldCountSize) return std::nullopt;
    return ReadAccount(FieldList(data.subspan(kFieldCountSize)));
}

}  // namespace hl
