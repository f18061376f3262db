#pragma once

#include "kit/Message.h"

#include <cstdint>
#include <optional>
#include <string>

class HSetting;

// What a preferences tab shows: the values as stored, or the program's defaults when the user
// asks for them back. The tabs read through this so both take the same path.
class SettingValues {
public:
    // The stored values (the defaults where nothing is stored).
    explicit SettingValues(const HSetting& prefs);
    // The built-in defaults alone.
    static SettingValues Defaults(const HSetting& prefs);

    bool Bool(const char* key) const;
    int32_t Int32(const char* key) const;
    std::string String(const char* key) const;

private:
    const HSetting& m_prefs;
    std::optional<kit::Message> m_defaults;
};
