#include "engine/ReconnectSchedule.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <string>

namespace {

std::function<double()> DefaultRandom()
{
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

}  // namespace

ReconnectSchedule::ReconnectSchedule(std::function<double()> random)
{
    SetRandom(std::move(random));
}

void ReconnectSchedule::SetRandom(std::function<double()> random)
{
    m_random = random ? std::move(random) : DefaultRandom();
}

std::chrono::milliseconds ReconnectSchedule::BaseWait(int attempt)
{
    std::chrono::milliseconds wait = kFirstWait;
    for (int i = 1; i < attempt && wait < kLongestWait; ++i) wait *= 2;
    return std::min<std::chrono::milliseconds>(wait, kLongestWait);
}

bool ReconnectSchedule::SaysKickedOrBanned(std::string_view text)
{
    std::string lower(text);
    // The engine's words for any connection the server closed name a kick only as a
    // possibility; they do not count.
    const std::string_view generic = kClosedByServerText;
    for (size_t at; (at = lower.find(generic)) != std::string::npos;)
        lower.erase(at, generic.size());
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"kick", "banned", "ban "})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::chrono::milliseconds ReconnectSchedule::Schedule(Clock::time_point now)
{
    if (m_loggedInAt && now - *m_loggedInAt >= kSteadyConnection) m_attempts = 0;
    m_loggedInAt.reset();
    m_active = true;
    ++m_attempts;
    const std::chrono::milliseconds base = BaseWait(m_attempts);
    const double cut = std::clamp(m_random(), 0.0, 1.0) * kJitter;
    const auto wait = std::chrono::milliseconds(int64_t(double(base.count()) * (1.0 - cut)));
    m_due = now + wait;
    m_pending = true;
    return wait;
}

int ReconnectSchedule::SecondsLeft(Clock::time_point now) const
{
    if (!m_pending || now >= m_due) return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_due - now);
    return int((left.count() + 999) / 1000);
}

void ReconnectSchedule::LoggedIn(Clock::time_point now)
{
    m_loggedInAt = now;
    m_pending = false;
    m_active = false;
}

void ReconnectSchedule::Reset()
{
    m_loggedInAt.reset();
    m_attempts = 0;
    m_pending = false;
    m_active = false;
}
