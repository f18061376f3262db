#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// The progress of a transfer on standard error: on a terminal one bar redrawn in place, else
// plain lines (each status, and the progress at every tenth of the way), so that a log stays
// short.
class CliProgress {
public:
    CliProgress(std::ostream& out, bool terminal, std::string name);

    // A status text of the transfer job: "Connecting...", or a progress text such as
    // "42% 17KB".
    void Status(const std::string& text);
    void Advance(uint64_t done, uint64_t total);
    // Ends the bar's line.
    void Finish();

    static constexpr int kBarWidth = 30;

private:
    void Draw();

    std::ostream& m_out;
    bool m_terminal;
    std::string m_name;
    std::string m_status;
    uint64_t m_done = 0;
    uint64_t m_total = 0;
    int m_lastTenth = -1;
    bool m_drawn = false;
    bool m_held = false;  // a progress text not printed yet (same tenth as the last one)
};
