#pragma once

// Typed bodies of the account and broadcast commands and of the replies the engine posts for
// them. Names and texts are UTF-8; the engine sends them in the wire encoding. Logins go as
// typed, as the login request sends them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

struct AccountEntry {
    std::string login;
    std::string name;
    uint64_t access = 0;  // AccessBits::Word(); 0 when the server gave none
    bool hasPassword = false;
    bool operator==(const AccountEntry&) const = default;
};

// Commands: MSG_ACCOUNT_LIST takes no body.
struct AccountGet {  // MSG_ACCOUNT_GET
    std::string login;
};
struct AccountNew {  // MSG_ACCOUNT_NEW
    std::string login;
    std::string name;
    uint64_t access = 0;
    std::string password;  // "": none
};
struct AccountSet {  // MSG_ACCOUNT_SET
    std::string login;
    std::string name;
    uint64_t access = 0;
    // nullopt keeps the account's password, "" removes it, any other text replaces it.
    std::optional<std::string> password;
};
struct AccountDelete {  // MSG_ACCOUNT_DELETE
    std::string login;
};
struct Broadcast {  // MSG_BROADCAST: line feeds allowed
    std::string text;
};

// Events.
struct AccountList {  // MSG_ACCOUNT_LIST_RECEIVED, in the server's order; posted also empty
    std::vector<AccountEntry> accounts;
};
struct AccountRead {  // MSG_ACCOUNT_RECEIVED
    AccountEntry account;
};

}  // namespace hl
