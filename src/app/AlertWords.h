#pragma once

#include "kit/AlertRequest.h"

#include <QString>

// The words of an alert in the user's language. The engine's alerts are worded here from
// their reason; the program's own (reason Other) come worded already.
struct AlertWords {
    QString title;
    QString text;
    // The engine's own account (addresses, the system's error), shown under the text.
    QString details;

    static AlertWords Of(const kit::Alert& alert);
};
