#include "FakeAccounts.h"

#include "engine/HLProtocol.h"

#include <algorithm>

namespace kobtest {

namespace {

constexpr uint16_t kList = 348;
constexpr uint16_t kNew = 350;
constexpr uint16_t kDelete = 351;
constexpr uint16_t kGet = 352;
constexpr uint16_t kSet = 353;

std::string Flipped(std::string text)
{
    for (char& c : text) c = char(~uint8_t(c));
    return text;
}

WireBytes AccessBytes(uint64_t access)
{
    WireBytes out;
    PutU32(out, uint32_t(access >> 32));
    PutU32(out, uint32_t(access));
    return out;
}

// The fields of an account in a reply, in the order period servers send them.
struct AccountFields {
    const FakeAccounts::Account& account;

    template <typename Add>
    void Each(Add&& add) const
    {
        static const WireBytes kPasswordMark = {0};
        add(hl::FIELD_NICK, WireBytes(account.name.begin(), account.name.end()));
        const std::string login = Flipped(account.login);
        add(hl::FIELD_LOGIN, WireBytes(login.begin(), login.end()));
        if (!account.password.empty()) add(hl::FIELD_PASSWORD, kPasswordMark);
        add(hl::FIELD_USER_ACCESS, AccessBytes(account.access));
    }
};

WireBuilder Refusal(uint32_t id, std::string_view text)
{
    return FakeHotlineConnection::Reply(id, 1).AddText(hl::FIELD_ERROR_TEXT, text);
}

}  // namespace

FakeAccounts::FakeAccounts()
{
    uint64_t everything = 0;
    for (int bit = 0; bit <= 37; ++bit) everything |= Bit(bit);
    const uint64_t guest = Bit(2) | Bit(9) | Bit(10) | Bit(19) | Bit(20);
    m_accounts = {
        {kAdminLogin, "Administrator", "secret", everything},
        {"guest", "Guest", "", guest},
        {"ada", "Ada Lovelace", "engine", guest | Bit(1)},
    };
}

bool FakeAccounts::Handles(uint16_t type)
{
    return type == kList || (type >= kNew && type <= kSet);
}

void FakeAccounts::SetListSupport(ListSupport support)
{
    std::lock_guard guard(m_lock);
    m_list = support;
}

std::vector<FakeAccounts::Account>::iterator FakeAccounts::Locate(std::string_view login)
{
    return std::find_if(m_accounts.begin(), m_accounts.end(),
                        [login](const Account& a) { return a.login == login; });
}

std::optional<FakeAccounts::Account> FakeAccounts::Find(std::string_view login) const
{
    std::lock_guard guard(m_lock);
    for (const Account& a : m_accounts)
        if (a.login == login) return a;
    return std::nullopt;
}

std::vector<FakeAccounts::Account> FakeAccounts::All() const
{
    std::lock_guard guard(m_lock);
    return m_accounts;
}

std::optional<WireBuilder> FakeAccounts::Answer(const FakeHotlineConnection::Transaction& request)
{
    std::lock_guard guard(m_lock);
    const WireFields fields = request.Fields();
    const uint32_t id = request.Id();
    WireBuilder reply = FakeHotlineConnection::Reply(id);
    // Only the read request names its login as it is.
    const std::string login = request.Type() == kGet ? fields.Text(hl::FIELD_LOGIN)
                                                     : Flipped(fields.Text(hl::FIELD_LOGIN));
    const auto found = Locate(login);
    const bool exists = found != m_accounts.end();
    switch (request.Type()) {
        case kList:
            if (m_list == ListSupport::Unanswered) return std::nullopt;
            if (m_list == ListSupport::Refused) return Refusal(id, kUnknownText);
            for (const Account& account : m_accounts) {
                WireBytes entry;
                uint16_t count = 0;
                WireBytes body;
                AccountFields{account}.Each([&](uint16_t field, const WireBytes& data) {
                    PutU16(body, field);
                    PutU16(body, uint16_t(data.size()));
                    body.insert(body.end(), data.begin(), data.end());
                    ++count;
                });
                PutU16(entry, count);
                entry.insert(entry.end(), body.begin(), body.end());
                reply.AddBytes(hl::FIELD_DATA, entry);
            }
            return reply;
        case kGet:
            if (!exists) return Refusal(id, kNoSuchText);
            AccountFields{*found}.Each(
                [&](uint16_t field, const WireBytes& data) { reply.AddBytes(field, data); });
            return reply;
        case kNew: {
            if (login.empty()) return Refusal(id, kNoSuchText);
            if (exists) return Refusal(id, kTakenText);
            Account account{login, fields.Text(hl::FIELD_NICK),
                            Flipped(fields.Text(hl::FIELD_PASSWORD)),
                            fields.Integer(hl::FIELD_USER_ACCESS, 0)};
            m_accounts.push_back(std::move(account));
            return reply;
        }
        case kSet: {
            if (!exists) return Refusal(id, kNoSuchText);
            const WireField* password = fields.Find(hl::FIELD_PASSWORD);
            if (!password)
                found->password.clear();
            else if (password->data != WireBytes{0})
                found->password = Flipped(password->Text());
            if (fields.Has(hl::FIELD_NICK)) found->name = fields.Text(hl::FIELD_NICK);
            if (fields.Has(hl::FIELD_USER_ACCESS))
                found->access = fields.Integer(hl::FIELD_USER_ACCESS, 0);
            return reply;
        }
        case kDelete:
            if (login == kAdminLogin) return Refusal(id, kAdminText);
            if (!exists) return Refusal(id, kNoSuchText);
            m_accounts.erase(found);
            return reply;
        default:
            return Refusal(id, kUnknownText);
    }
}

}  // namespace kobtest
