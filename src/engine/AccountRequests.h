#pragma once

// The account requests of an administrator and the account records servers send back.
// Logins and passwords travel with each byte complemented, except in the read request (352):
// servers look that login up as it is sent. Texts are raw wire bytes: callers convert first.

#include "engine/ByteOrder.h"
#include "engine/FieldList.h"
#include "engine/Requests.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hl {

// What a password field of a change request (353) says.
enum class PasswordChange {
    Keep,    // a single NUL byte: servers keep the account's password
    Remove,  // no field at all: servers clear it
    Set,     // the new password, complemented
};

// One account as a reply (352) or a list entry (348) gives it.
struct AccountRecord {
    std::string login;               // decoded
    std::string name;                // wire bytes
    std::optional<uint64_t> access;  // 110 when it held exactly 8 bytes
    // Servers never send the password itself; a field there (often one NUL) says it has one.
    bool hasPassword = false;
};

Bytes BuildAccountList(uint32_t id);  // 348, no fields
// 352: 105 login as it is.
Request BuildAccountGet(uint32_t id, std::string_view login);
// 350: 105 login, 106 password (left out when empty), 102 name, 110 access (8).
Request BuildAccountNew(uint32_t id, std::string_view login, std::string_view password,
                        std::string_view name, uint64_t access);
// 353: 105 login, 106 as `change` says, 102 name, 110 access (8).
Request BuildAccountSet(uint32_t id, std::string_view login, PasswordChange change,
                        std::string_view password, std::string_view name, uint64_t access);
Request BuildAccountDelete(uint32_t id, std::string_view login);  // 351: 105 login
Request BuildUserBroadcast(uint32_t id, std::string_view text);   // 355: 101 text

// The account fields of a 352 reply; nullopt when it names no login.
std::optional<AccountRecord> ReadAccount(const FieldList& fields);
// One 101 entry of a 348 reply: a field count, then the account's own fields.
std::optional<AccountRecord> ReadAccountEntry(std::span<const uint8_t> data);

}  // namespace hl
