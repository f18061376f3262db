#include "cli/CliPrinter.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>

namespace {

using Json = nlohmann::ordered_json;

void PrintJson(std::ostream& out, const Json& object)
{
    // Bytes that are not UTF-8 (a server in another encoding than the chosen one) become
    // U+FFFD instead of ending the program.
    out << object.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    out.flush();
}

}  // namespace

CliPrinter::CliPrinter(std::ostream& out, bool json, CliText text)
    : m_out(out), m_json(json), m_text(text)
{
}

std::string CliPrinter::Shown(const std::string& wire) const
{
    std::string text = m_text.Shown(wire);
    const size_t start = text.find_first_not_of('\n');
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string CliPrinter::Who(uint16_t sock, const std::string& wireNick) const
{
    if (wireNick.empty()) return "User " + std::to_string(sock);
    return m_text.Shown(wireNick) + " [" + std::to_string(sock) + "]";
}

void CliPrinter::Line(const std::string& text)
{
    m_out << CliText::ForTerminal(text) << '\n';
    m_out.flush();
}

void CliPrinter::ServerInfo(const std::string& name, int32_t version, const std::string& agreement)
{
    const std::string shown = Shown(agreement);
    if (m_json) {
        PrintJson(m_out, Json{{"type", "server"},
                              {"name", name},
                              {"version", version},
                              {"agreement", shown}});
        return;
    }
    Line("Server: " + name);
    Line("Version: " + std::to_string(version));
    if (shown.empty()) {
        Line("Agreement: (none)");
    } else {
        Line("Agreement:");
        Line(shown);
    }
}

void CliPrinter::UserListHeader()
{
    if (!m_json) Line("   ID  ICON FLAGS NICK");
}

void CliPrinter::User(const CliUser& user)
{
    const std::string nick = m_text.Shown(user.nick);
    if (m_json) {
        PrintJson(m_out, Json{{"type", "user"},
                              {"id", user.sock},
                              {"icon", user.icon},
                              {"flags", user.flags},
                              {"nick", nick}});
        return;
    }
    char columns[32];
    std::snprintf(columns, sizeof columns, "%5u %5u %5u ", unsigned(user.sock),
                  unsigned(user.icon), unsigned(user.flags));
    Line(columns + nick);
}

void CliPrinter::UserInfo(uint16_t sock, const std::string& nick, const std::string& info)
{
    const std::string shown = Shown(info);
    if (m_json) {
        PrintJson(m_out, Json{{"type", "user_info"},
                              {"id", sock},
                              {"nick", m_text.Shown(nick)},
                              {"info", shown}});
        return;
    }
    Line(Who(sock, nick));
    if (!shown.empty()) Line(shown);
}

void CliPrinter::Chat(const std::string& text)
{
    if (m_json) return PrintJson(m_out, Json{{"type", "chat"}, {"text", Shown(text)}});
    Line(Shown(text));
}

void CliPrinter::PrivateChat(int32_t pcref, const std::string& text)
{
    if (m_json) {
        return PrintJson(m_out,
                         Json{{"type", "private_chat"}, {"chat", pcref}, {"text", Shown(text)}});
    }
    Line("[chat " + std::to_string(pcref) + "] " + Shown(text));
}

void CliPrinter::Message(uint16_t sock, const std::string& nick, const std::string& text)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "message"},
                                     {"id", sock},
                                     {"nick", m_text.Shown(nick)},
                                     {"text", Shown(text)}});
    }
    Line("Message from " + Who(sock, nick) + ": " + Shown(text));
}

void CliPrinter::ServerMessage(const std::string& text)
{
    if (m_json) return PrintJson(m_out, Json{{"type", "server_message"}, {"text", Shown(text)}});
    Line("Message from the server: " + Shown(text));
}

void CliPrinter::Joined(const CliUser& user)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "join"},
                                     {"id", user.sock},
                                     {"icon", user.icon},
                                     {"flags", user.flags},
                                     {"nick", m_text.Shown(user.nick)}});
    }
    Line(Who(user.sock, user.nick) + " joined (icon " + std::to_string(user.icon) + ")");
}

void CliPrinter::Changed(const CliUser& before, const CliUser& after)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "change"},
                                     {"id", after.sock},
                                     {"icon", after.icon},
                                     {"flags", after.flags},
                                     {"nick", m_text.Shown(after.nick)},
                                     {"old_nick", m_text.Shown(before.nick)}});
    }
    std::string line = Who(before.sock, before.nick);
    if (after.nick != before.nick) line += " is now " + m_text.Shown(after.nick);
    else line += " changed";
    line += " (icon " + std::to_string(after.icon) + ", flags " + std::to_string(after.flags) + ")";
    Line(line);
}

void CliPrinter::Left(uint16_t sock, const std::string& nick)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "leave"}, {"id", sock}, {"nick", m_text.Shown(nick)}});
    }
    Line(Who(sock, nick) + " left");
}
