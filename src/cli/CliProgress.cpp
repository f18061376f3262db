#include "cli/CliProgress.h"

#include "cli/CliText.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

CliProgress::CliProgress(std::ostream& out, bool terminal, std::string name)
    : m_out(out), m_terminal(terminal), m_name(CliText::ForTerminal(name))
{
}

void CliProgress::Status(const std::string& text)
{
    m_status = text;
    const bool progress = text.find('%') != std::string::npos;
    if (m_terminal) return Draw();
    if (progress) {
        // The tenth from the bytes the advance before the text counted, not from the text,
        // whose first number is an item count for a folder.
        const int tenth =
            m_total == 0 ? 0 : int(std::min(m_done, m_total) * 10 / m_total);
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

void CliProgress::Advance(uint64_t done, uint64_t total)
{
    m_done = done;
    m_total = total;
    if (m_terminal) Draw();
}

void CliProgress::Draw()
{
    const int filled = m_total == 0 ? 0 : int(m_done * kBarWidth / m_total);
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '-');
    // The line is rewritten in place; the padding wipes a longer text drawn before.
    m_out << "\r[" << bar << "] " << m_status << "  " << m_name << "        ";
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
