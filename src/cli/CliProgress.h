#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <utility>

// The progress of a transfer on standard error: on a terminal one bar redrawn in place, with
// the bytes done of the total, the rate and the time left worked out from the same numbers as
// the bar; else plain lines (each status, and the progress at every tenth of the way), so that
// a log stays short.
class CliProgress {
public:
    using Clock = std::chrono::steady_clock;

    // width: the terminal's columns; the bar's line never takes more, so that it is redrawn in
    // place instead of wrapping.
    CliProgress(std::ostream& out, bool terminal, std::string name, size_t width = 80);

    // A status text of the transfer job: "Connecting...", or a progress text such as
    // "42% 17KB".
    void Status(const std::string& text);
    void Advance(uint64_t done, uint64_t total) { Advance(done, total, Clock::now()); }
    void Advance(uint64_t done, uint64_t total, Clock::time_point now);
    // Ends the bar's line.
    void Finish();

    static constexpr int kBarWidth = 30;

    // The bar's line for done of total bytes at a rate (bytes per second, 0 while unknown),
    // cut to width: "[#####---] 42% 17.0 KB of 40.1 KB, 1.2 MB/s, 0:12 left  name".
    static std::string BarLine(uint64_t done, uint64_t total, double rate, const std::string& name,
                               size_t width);
    // "512 B", "17.0 KB", "1.2 MB", "3.4 GB".
    static std::string Bytes(uint64_t bytes);
    // "0:12", "4:05", "1:02:03".
    static std::string Duration(uint64_t seconds);

private:
    void Draw();
    double Rate() const;

    std::ostream& m_out;
    bool m_terminal;
    std::string m_name;
    size_t m_width;
    std::string m_status;
    uint64_t m_done = 0;
    uint64_t m_total = 0;
    // The advances of the last few seconds, for a rate that follows the transfer's pace.
    std::deque<std::pair<Clock::time_point, uint64_t>> m_samples;
    int m_lastTenth = -1;
    bool m_drawn = false;
    bool m_held = false;  // a progress text not printed yet (same tenth as the last one)
};
