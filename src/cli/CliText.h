#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text between the wire and the terminal, converted as the desktop program converts it: the
// setting "encoding" (0: UTF-8 as it is) both ways, carriage returns on the wire and line
// feeds here.
class CliText {
public:
    // The stored "encoding" value.
    explicit CliText(int32_t encoding) : m_encoding(encoding) {}

    // Wire bytes to UTF-8 with line feeds.
    std::string Shown(std::string_view wire) const;
    // UTF-8 with line feeds to wire bytes with carriage returns.
    std::string Wire(std::string_view text) const;

    // Text that came from a server, made harmless for a terminal: control characters other
    // than line feed and tab, and the 8-bit controls, are shown as ^X or "?" rather than sent
    // to the terminal, so a server cannot move the cursor, retitle the window or worse.
    static std::string ForTerminal(std::string_view text);

    int32_t Encoding() const { return m_encoding; }

private:
    int32_t m_encoding;
};
