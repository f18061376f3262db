#pragma once

#include "engine/AccessBits.h"

#include <optional>

class QAction;

// A command that the server may forbid: while the user's access bits lack its bit it is
// disabled and its tool tip says why; once allowed (or while the server has sent no bits) its
// own tool tip is back and its enabled state is the caller's. Call it after the caller has set
// the state its other rules give.
class AccessGate {
public:
    static void Apply(QAction& action, const std::optional<AccessBits>& access,
                      AccessBits::Bit bit);
    // True when the server has sent access bits and they lack this one.
    static bool Forbids(const std::optional<AccessBits>& access, AccessBits::Bit bit)
    {
        return access && !access->Allows(bit);
    }
};
