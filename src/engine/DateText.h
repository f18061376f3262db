#pragma once

// Dates as the information windows show them: the C library's ctime layout in local time,
// with English names whatever the process locale says.

#include "engine/Records.h"

#include <cstdint>
#include <string>

namespace hl {

// "Thu Jan  1 09:00:00 1970\n" for the moment given in seconds since 1970 (UTC), in the local
// time zone; "" when the moment cannot be shown.
std::string CtimeText(int64_t unixSeconds);

// CtimeText of a Hotline date; "" for a date that names no moment (year 0).
std::string DateText(const HotlineDate& date);

}  // namespace hl
