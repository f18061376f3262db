#pragma once

#include "engine/AccessBits.h"
#include "engine/AccessRights.h"

#include <QCoreApplication>
#include <QString>

// Why the server's access bits forbid something, in the user's language.
class AccessWords {
    Q_DECLARE_TR_FUNCTIONS(AccessWords)

public:
    // Empty when `access` allows `bit`.
    static QString WhyNot(const AccessBits& access, AccessBits::Bit bit);
    // Whatever `bit` is, as when it is forbidden.
    static QString Forbidden(AccessBits::Bit bit);
    // The right itself, as an account editor lists it: "Download files".
    static QString Label(AccessBits::Bit bit);
    static QString GroupName(AccessRights::Group group);
};
