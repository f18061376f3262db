#pragma once

#include "engine/AccessBits.h"

#include <optional>
#include <span>
#include <string_view>

// Every access right an account editor offers, in the groups it shows them in, with the word
// the terminal client takes for each ("--allow upload-file"). The bits of AccessBits that no
// server gives a meaning to are not here, and an edit leaves them as they were.
class AccessRights {
public:
    enum class Group { Files, Chat, News, Users, Messaging, Administration };

    struct Right {
        AccessBits::Bit bit;
        Group group;
        const char* key;
    };

    static std::span<const Right> All();
    static std::span<const Group> Groups();
    // "Files", "Chat", ... as a group's heading reads.
    static const char* GroupName(Group group);
    // The right of a key, any case; nullopt for a word that names none.
    static std::optional<AccessBits::Bit> FromKey(std::string_view key);
    static const char* Key(AccessBits::Bit bit);
    // Every right of the table set.
    static AccessBits Everything(AccessBits base = {});
};
