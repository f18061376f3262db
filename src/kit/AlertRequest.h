#pragma once

#include "kit/FourCC.h"
#include "kit/Message.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// A worker thread that meets a failure the user must see posts this to the application, which
// shows it on the GUI thread; the worker never waits for the click. Its body is an Alert.
constexpr uint32_t kAlertRequest = FourCC("ALRT");

enum class AlertKind : int32_t { Info = 0, Warning = 1, Stop = 2 };

struct Alert {
    std::string title;
    std::string text;
    AlertKind kind = AlertKind::Info;
    // What happened, in the poster's own numbers (the engine's hl::AlertReason): decisions
    // are taken on it, never on the words.
    int32_t reason = 0;
    // The application sounds the system beep before it shows the alert.
    bool beep = false;
};

inline Message MakeAlertRequest(std::string_view title, std::string_view text,
                                AlertKind kind = AlertKind::Info, int32_t reason = 0,
                                bool beep = false)
{
    return Message::Of(kAlertRequest,
                       Alert{std::string(title), std::string(text), kind, reason, beep});
}

// The alert a message carries; an empty one when it carries none.
inline const Alert& AlertOf(const Message& message)
{
    static const Alert kNone;
    const Alert* alert = message.Body<Alert>();
    return alert != nullptr ? *alert : kNone;
}

}  // namespace kit
