#pragma once

#include "cli/CliText.h"
#include "cli/CliUser.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// What the terminal client prints on standard output: lines of text for people, or with
// --json one JSON object per line (a "type" and its fields) for scripts. Every value is handed
// in as the engine gave it (wire bytes) and converted here; each line is flushed at once, so a
// listener on a pipe sees events as they come.
class CliPrinter {
public:
    CliPrinter(std::ostream& out, bool json, CliText text);

    void ServerInfo(const std::string& name, int32_t version, const std::string& agreement);
    void UserListHeader();
    void User(const CliUser& user);
    void UserInfo(uint16_t sock, const std::string& nick, const std::string& info);

    void Chat(const std::string& text);
    void PrivateChat(int32_t pcref, const std::string& text);
    void Message(uint16_t sock, const std::string& nick, const std::string& text);
    // A message from the server itself.
    void ServerMessage(const std::string& text);
    void Joined(const CliUser& user);
    void Changed(const CliUser& before, const CliUser& after);
    // nick empty when the user was not known.
    void Left(uint16_t sock, const std::string& nick);

private:
    // Converted text without the line break that servers put before a chat line.
    std::string Shown(const std::string& wire) const;
    std::string Who(uint16_t sock, const std::string& wireNick) const;
    void Line(const std::string& text);

    std::ostream& m_out;
    bool m_json;
    CliText m_text;
};
