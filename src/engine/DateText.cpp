#include "engine/DateText.h"

#include <cstdio>
#include <ctime>

namespace hl {

std::string CtimeText(int64_t unixSeconds)
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto moment = time_t(unixSeconds);
    if (int64_t(moment) != unixSeconds) return {};
    std::tm local{};
    // localtime_r, not ctime: the receive thread must not share the C library's static buffer.
    if (!localtime_r(&moment, &local)) return {};
    if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return {};
    char text[64];
    const int n =
        std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld\n", kDays[local.tm_wday],
                      kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<long long>(local.tm_year) + 1900);
    if (n <= 0 || size_t(n) >= sizeof text) return {};
    return std::string(text, size_t(n));
}

std::string DateText(const HotlineDate& date)
{
    const auto seconds = HotlineDateToUnix(date);
    return seconds ? CtimeText(*seconds) : std::string();
}

}  // namespace hl
