#pragma once

#include "FakeHotlineConnection.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobtest {

// The accounts of the fake server, answered as period servers answer the account editor: the
// list (348), new (350), delete (351), read (352, its login sent as it is) and change (353, its
// password a single NUL to keep it, left out to clear it). Logins and passwords are
// complemented on the wire everywhere else; replies carry a single NUL where the password
// would be. Thread-safe: sessions of the standalone server share one set.
//
// The sample accounts: "admin" (every right, cannot be deleted), "guest" (download, chat,
// messages, news reading; no password) and "ada" (as guest, with uploads).
class FakeAccounts {
public:
    struct Account {
        std::string login;
        std::string name;
        std::string password;
        uint64_t access = 0;
    };

    // How the list request is met: servers before it knew nothing of it.
    enum class ListSupport { Answered, Refused, Unanswered };

    static constexpr const char* kAdminLogin = "admin";
    static constexpr const char* kTakenText = "An account with that login already exists.";
    static constexpr const char* kNoSuchText = "There is no account with that login.";
    static constexpr const char* kAdminText = "The administrator account cannot be deleted.";
    static constexpr const char* kUnknownText = "Unknown transaction.";

    FakeAccounts();

    // True for the transaction types Answer knows.
    static bool Handles(uint16_t type);
    // The bit of an access right as servers number them (bit 0 the top bit).
    static constexpr uint64_t Bit(int n) { return uint64_t(1) << (63 - n); }

    // The reply to an account request; nullopt when it goes unanswered.
    std::optional<WireBuilder> Answer(const FakeHotlineConnection::Transaction& request);

    void SetListSupport(ListSupport support);
    std::optional<Account> Find(std::string_view login) const;
    std::vector<Account> All() const;

private:
    std::vector<Account>::iterator Locate(std::string_view login);

    mutable std::mutex m_lock;
    std::vector<Account> m_accounts;
    ListSupport m_list = ListSupport::Answered;
};

}  // namespace kobtest
