#include "cli/CliProgress.h"

#include "cli/CliText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace {

// How far back the rate looks.
constexpr auto kRateWindow = std::chrono::seconds(5);

}  // namespace

CliProgress::CliProgress(std::ostream& out, bool terminal, std::string name, size_t width)
    : m_out(out),
      m_terminal(terminal),
      m_name(CliText::ForTerminal(name)),
      m_width(std::max<size_t>(width, 20))
{
}

std::string CliProgress::Bytes(uint64_t bytes)
{
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", std::floor(value * 10) / 10, kUnits[unit]);
    return text;
}

std::string CliProgress::Duration(uint64_t seconds)
{
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                      static_cast<unsigned long long>(seconds / 3600), unsigned(seconds / 60 % 60),
                      unsigned(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
    }
    return text;
}

std::string CliProgress::BarLine(uint64_t done, uint64_t total, double rate,
                                 const std::string& name, size_t width)
{
    // One fraction for the bar and the figures, so that they cannot disagree.
    const uint64_t shown = std::min(done, total);
    const int filled = total == 0 ? 0 : int(shown * kBarWidth / total);
    const unsigned percent = total == 0 ? 0 : unsigned(shown * 100 / total);
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '-');
    std::string line =
        "[" + bar + "] " + std::to_string(percent) + "% " + Bytes(shown) + " of " + Bytes(total);
    if (rate > 0) {
        line += ", " + Bytes(uint64_t(rate)) + "/s";
        const double left = double(total - shown) / rate;
        if (shown < total && left < 100.0 * 3600) {
            line += ", " + Duration(uint64_t(std::ceil(left))) + " left";
        }
    }
    line += "  " + name;
    // Cut to the terminal, by characters rather than bytes of a UTF-8 name.
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (++characters == width) {
            line.resize(i);
            break;
        }
    }
    return line;
}

void CliProgress::Status(const std::string& text)
{
    m_status = text;
    const bool progress = text.find('%') != std::string::npos;
    if (m_terminal) {
        // The bar makes its own figures from the bytes; the job's words are drawn until then.
        if (!progress || m_total == 0) Draw();
        return;
    }
    if (progress) {
        // The tenth from the bytes the advance before the text counted, not from the text,
        // whose first number is an item count for a folder.
        const int tenth = m_total == 0 ? 0 : int(std::min(m_done, m_total) * 10 / m_total);
        if (tenth == m_lastTenth) {
            m_held = true;
            return;
        }
        m_lastTenth = tenth;
    }
    m_held = false;
    m_out << m_name << ": " << text << '\n';
    m_out.flush();
}

void CliProgress::Advance(uint64_t done, uint64_t total, Clock::time_point now)
{
    // A resumed transfer starts where it was: the rate counts from its first advance.
    if (!m_samples.empty() && done < m_samples.back().second) m_samples.clear();
    m_samples.emplace_back(now, done);
    while (m_samples.size() > 2 && now - m_samples[1].first >= kRateWindow) m_samples.pop_front();
    m_done = done;
    m_total = total;
    if (m_terminal) Draw();
}

double CliProgress::Rate() const
{
    if (m_samples.size() < 2) return 0;
    const auto& [firstTime, firstDone] = m_samples.front();
    const auto& [lastTime, lastDone] = m_samples.back();
    const double seconds = std::chrono::duration<double>(lastTime - firstTime).count();
    if (seconds < 0.2) return 0;  // too soon to say
    return double(lastDone - firstDone) / seconds;
}

void CliProgress::Draw()
{
    std::string line;
    if (m_total > 0) {
        line = BarLine(m_done, m_total, Rate(), m_name, m_width);
    } else {
        std::string bar(kBarWidth, '-');
        line = "[" + bar + "] " + CliText::ForTerminal(m_status) + "  " + m_name;
        if (line.size() >= m_width) line.resize(m_width - 1);
    }
    // Rewritten in place; the erase wipes what a longer line left.
    m_out << "\r" << line << "\x1b[K";
    m_out.flush();
    m_drawn = true;
}

void CliProgress::Finish()
{
    // A log ends with where the transfer ended, not with the last tenth it passed.
    if (!m_terminal && m_held) {
        m_out << m_name << ": " << m_status << '\n';
        m_out.flush();
        m_held = false;
    }
    if (m_terminal && m_drawn) {
        m_out << '\n';
        m_out.flush();
    }
    m_drawn = false;
}
