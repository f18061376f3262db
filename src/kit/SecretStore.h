#pragma once

#include <string>

namespace kit {

// The desktop's keyring (the freedesktop Secret Service over the session bus), as the
// terminal client reads it. Entries are those the desktop program writes through QtKeychain:
// a "service" and a "key" per password, in that library's schema, so both find the same one.
class SecretStore {
public:
    enum class Status {
        Found,
        NotFound,     // the keyring runs and holds no such entry
        Unavailable,  // no session bus, or no Secret Service on it
    };

    // Looks the entry up; *secret is set when Found, *why when Unavailable.
    static Status Lookup(const std::string& service, const std::string& key, std::string* secret,
                         std::string* why = nullptr);
    // Stores (or replaces) the entry; false with *why set when the keyring would not take it.
    static bool Store(const std::string& service, const std::string& key, const std::string& secret,
                      std::string* why = nullptr);
    static bool Clear(const std::string& service, const std::string& key);

    // A session bus to ask on: its address is set, or the per-user bus socket exists. Asking
    // without one would start a bus of its own on some systems.
    static bool SessionBusThere();
};

}  // namespace kit
