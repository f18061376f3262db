#pragma once

#include "kit/FourCC.h"
#include "kit/Message.h"

#include <string_view>

namespace kit {

// A worker thread that meets a failure the user must see posts this to the application, which
// shows it on the GUI thread; the worker never waits for the click.
constexpr uint32_t kAlertRequest = FourCC("ALRT");

enum class AlertKind : int32_t { Info = 0, Warning = 1, Stop = 2 };

inline Message MakeAlertRequest(std::string_view title, std::string_view text,
                                AlertKind kind = AlertKind::Info)
{
    Message m(kAlertRequest);
    m.AddString("title", title);
    m.AddString("text", text);
    m.AddInt32("kind", int32_t(kind));
    return m;
}

}  // namespace kit
