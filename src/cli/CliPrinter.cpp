#include "cli/CliPrinter.h"

#include "engine/AccessRights.h"
#include "engine/TrackerParser.h"
#include "store/TextUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
    return Trimmed(m_text.Shown(wire));
}

void CliPrinter::Account(const std::string& login, const std::string& name, bool hasPassword,
                         uint64_t access, bool detailed)
{
    const AccessBits bits(access);
    if (m_json) {
        Json rights = Json::array();
        for (const AccessRights::Right& right : AccessRights::All())
            if (bits.Allows(right.bit)) rights.push_back(right.key);
        Json entry{{"type", "account"}, {"login", login}, {"name", name}, {"rights", rights}};
        // One account's read carries the stored hash, which is there with or without a
        // password: only a listing says whether there is one.
        if (!detailed) entry["has_password"] = hasPassword;
        PrintJson(m_out, entry);
        return;
    }
    const char* password = hasPassword ? "password" : "no password";
    if (!detailed) {
        char columns[64];
        std::snprintf(columns, sizeof columns, "%-16s %-12s ", login.c_str(), password);
        Line(columns + name);
        return;
    }
    Line("login: " + login);
    Line("name: " + name);
    for (const AccessRights::Group group : AccessRights::Groups()) {
        std::string line = std::string(AccessRights::GroupName(group)) + ":";
        size_t count = 0;
        for (const AccessRights::Right& right : AccessRights::All()) {
            if (right.group != group || !bits.Allows(right.bit)) continue;
            line += (count++ ? ", " : " ") + std::string(right.key);
        }
        Line(count ? line : line + " none");
    }
}

std::string CliPrinter::Trimmed(const std::string& text)
{
    const size_t start = text.find_first_not_of('\n');
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string CliPrinter::Who(uint16_t id, const std::string& nick)
{
    if (nick.empty()) return "User " + std::to_string(id);
    return nick + " [" + std::to_string(id) + "]";
}

void CliPrinter::Line(const std::string& text)
{
    m_out << CliText::ForTerminal(text) << '\n';
    m_out.flush();
}

void CliPrinter::ServerInfo(const std::string& name, int32_t version, const std::string& agreement)
{
    const std::string shown = Trimmed(agreement);
    if (m_json) {
        PrintJson(
            m_out,
            Json{{"type", "server"}, {"name", name}, {"version", version}, {"agreement", shown}});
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
    const std::string& nick = user.nick;
    if (m_json) {
        PrintJson(m_out, Json{{"type", "user"},
                              {"id", user.id},
                              {"icon", user.icon},
                              {"flags", user.flags},
                              {"nick", nick}});
        return;
    }
    char columns[32];
    std::snprintf(columns, sizeof columns, "%5u %5u %5u ", unsigned(user.id), unsigned(user.icon),
                  unsigned(user.flags));
    Line(columns + nick);
}

void CliPrinter::UserInfo(uint16_t sock, const std::string& nick, const std::string& info)
{
    const std::string shown = Trimmed(info);
    if (m_json) {
        PrintJson(m_out,
                  Json{{"type", "user_info"}, {"id", sock}, {"nick", nick}, {"info", shown}});
        return;
    }
    Line(Who(sock, nick));
    if (!shown.empty()) Line(shown);
}

void CliPrinter::Chat(const std::string& text)
{
    if (m_json) return PrintJson(m_out, Json{{"type", "chat"}, {"text", Trimmed(text)}});
    Line(Trimmed(text));
}

void CliPrinter::PrivateChat(uint32_t pcref, const std::string& text)
{
    if (m_json) {
        return PrintJson(m_out,
                         Json{{"type", "private_chat"}, {"chat", pcref}, {"text", Trimmed(text)}});
    }
    Line("[chat " + std::to_string(pcref) + "] " + Trimmed(text));
}

void CliPrinter::Message(uint16_t sock, const std::string& nick, const std::string& text)
{
    if (m_json) {
        return PrintJson(
            m_out,
            Json{{"type", "message"}, {"id", sock}, {"nick", nick}, {"text", Trimmed(text)}});
    }
    Line("Message from " + Who(sock, nick) + ": " + Trimmed(text));
}

void CliPrinter::ServerMessage(const std::string& text)
{
    if (m_json) return PrintJson(m_out, Json{{"type", "server_message"}, {"text", Trimmed(text)}});
    Line("Message from the server: " + Trimmed(text));
}

void CliPrinter::Joined(const CliUser& user)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "join"},
                                     {"id", user.id},
                                     {"icon", user.icon},
                                     {"flags", user.flags},
                                     {"nick", user.nick}});
    }
    Line(Who(user.id, user.nick) + " joined (icon " + std::to_string(user.icon) + ")");
}

void CliPrinter::Changed(const CliUser& before, const CliUser& after)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "change"},
                                     {"id", after.id},
                                     {"icon", after.icon},
                                     {"flags", after.flags},
                                     {"nick", after.nick},
                                     {"old_nick", before.nick}});
    }
    std::string line = Who(before.id, before.nick);
    if (after.nick != before.nick)
        line += " is now " + after.nick;
    else
        line += " changed";
    line += " (icon " + std::to_string(after.icon) + ", flags " + std::to_string(after.flags) + ")";
    Line(line);
}

void CliPrinter::Left(uint16_t sock, const std::string& nick)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "leave"}, {"id", sock}, {"nick", nick}});
    }
    Line(Who(sock, nick) + " left");
}

void CliPrinter::Invitation(uint16_t sock, const std::string& nick, uint32_t pcref)
{
    if (m_json) {
        return PrintJson(
            m_out, Json{{"type", "invitation"}, {"id", sock}, {"nick", nick}, {"chat", pcref}});
    }
    Line(nick + " [" + std::to_string(sock) + "] invites you to private chat " +
         std::to_string(pcref));
}

void CliPrinter::NewsPosted(const std::string& text)
{
    const std::string shown = Trimmed(text);
    if (m_json) return PrintJson(m_out, Json{{"type", "news_posted"}, {"text", shown}});
    Line("News: " + shown);
}

std::string CliPrinter::LocalTime(int64_t seconds)
{
    const auto when = std::time_t(seconds);
    std::tm local{};
    if (!localtime_r(&when, &local)) return std::to_string(seconds);
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return std::to_string(seconds);
    }
    return text;
}

void CliPrinter::FileEntry(const std::string& type, const std::string& creator, uint32_t size,
                           const std::string& name, std::optional<int64_t> modified)
{
    const bool folder = type.rfind("fldr", 0) == 0;
    // The engine decoded the name already.
    std::string shownName = name;
    TextUtils::ConvertReturnsToLF(shownName);
    if (m_json) {
        Json entry{{"type", "file"},    {"name", shownName},  {"folder", folder},
                   {"file_type", type}, {"creator", creator}, {"size", size}};
        if (modified) entry["modified"] = *modified;
        return PrintJson(m_out, entry);
    }
    char columns[64];
    std::snprintf(columns, sizeof columns, "%-4.4s %-4.4s %10u  ", type.c_str(), creator.c_str(),
                  unsigned(size));
    std::string line = columns;
    if (modified) line += (*modified != 0 ? LocalTime(*modified) : std::string(19, ' ')) + "  ";
    Line(line + shownName + (folder ? "/" : ""));
}

void CliPrinter::FileInfo(const hl::FileInfo& info)
{
    const std::string& text = info.text;
    if (m_json) {
        // The engine decoded the texts already; a reader wants one kind of line break.
        std::string name = info.name;
        TextUtils::ConvertReturnsToLF(name);
        std::string comment = info.comment;
        TextUtils::ConvertReturnsToLF(comment);
        Json entry{{"type", "file_info"},
                   {"name", name},
                   {"folder", info.type.rfind("fldr", 0) == 0},
                   {"file_type", info.type},
                   {"creator", info.creator},
                   {"size", int64_t(info.size)}};
        if (info.created) entry["created"] = *info.created;
        if (info.modified) entry["modified"] = *info.modified;
        entry["comment"] = comment;
        // The comment inside it keeps the server's line breaks; a reader wants one kind.
        std::string lines = text;
        std::replace(lines.begin(), lines.end(), '\r', '\n');
        entry["text"] = lines;
        return PrintJson(m_out, entry);
    }
    std::string shown = text;
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    Line(shown);
}

void CliPrinter::FileText(const std::string& name, const std::string& text)
{
    if (m_json)
        return PrintJson(m_out, Json{{"type", "file_text"}, {"name", name}, {"text", text}});
    m_out << CliText::ForTerminal(text);
    m_out.flush();
}

void CliPrinter::NewsText(const std::string& news)
{
    const std::string& shown = news;
    if (m_json) return PrintJson(m_out, Json{{"type", "news"}, {"text", shown}});
    if (!shown.empty()) Line(shown);
}

void CliPrinter::NewsFolderEntry(const std::string& name, int32_t type, int32_t count)
{
    const char* kind = type == 2 ? "bundle" : type == 3 ? "category" : "other";
    const std::string& shown = name;
    if (m_json) {
        Json entry{{"type", "news_folder"}, {"kind", kind}, {"name", shown}};
        if (type == 3) entry["articles"] = count;
        return PrintJson(m_out, entry);
    }
    if (type == 3) {
        Line(std::string("category  ") + shown + " (" + std::to_string(count) + " articles)");
    } else {
        Line(std::string(kind) + (type == 2 ? "    " : "     ") + shown + "/");
    }
}

void CliPrinter::ArticleEntry(uint16_t id, uint32_t parentId, int64_t time,
                              const std::string& sender, const std::string& subject)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "article"},
                                     {"id", id},
                                     {"parent", parentId},
                                     {"time", time},
                                     {"sender", sender},
                                     {"subject", subject}});
    }
    char columns[32];
    std::snprintf(columns, sizeof columns, "%5u %6lu  ", unsigned(id),
                  static_cast<unsigned long>(parentId));
    Line(columns + LocalTime(time) + "  " + sender + ": " + subject);
}

void CliPrinter::Article(const std::string& subject, const std::string& sender,
                         const std::string& date, const std::string& content)
{
    std::string shownDate = date;
    while (!shownDate.empty() && shownDate.back() == '\n') shownDate.pop_back();
    const std::string& body = content;
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "article_text"},
                                     {"subject", subject},
                                     {"sender", sender},
                                     {"date", shownDate},
                                     {"text", body}});
    }
    Line("Subject: " + subject);
    Line("From: " + sender);
    Line("Date: " + shownDate);
    Line("");
    Line(body);
}

void CliPrinter::PrivateChatJoined(uint32_t pcref)
{
    if (m_json) return PrintJson(m_out, Json{{"type", "private_chat_joined"}, {"chat", pcref}});
    Line("Joined private chat " + std::to_string(pcref));
}

void CliPrinter::PrivateChatMember(uint32_t pcref, const CliUser& user)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "private_chat_member"},
                                     {"chat", pcref},
                                     {"id", user.id},
                                     {"icon", user.icon},
                                     {"flags", user.flags},
                                     {"nick", user.nick}});
    }
    Line("[chat " + std::to_string(pcref) + "] member: " + Who(user.id, user.nick));
}

void CliPrinter::PrivateChatTopic(uint32_t pcref, const std::string& topic)
{
    const std::string& shown = topic;
    if (m_json) {
        return PrintJson(m_out,
                         Json{{"type", "private_chat_topic"}, {"chat", pcref}, {"topic", shown}});
    }
    Line("[chat " + std::to_string(pcref) + "] topic: " + shown);
}

void CliPrinter::PrivateChatChanged(uint32_t pcref, const CliUser& user)
{
    if (m_json) {
        return PrintJson(m_out, Json{{"type", "private_chat_change"},
                                     {"chat", pcref},
                                     {"id", user.id},
                                     {"icon", user.icon},
                                     {"flags", user.flags},
                                     {"nick", user.nick}});
    }
    Line("[chat " + std::to_string(pcref) + "] " + Who(user.id, user.nick) + " is here");
}

void CliPrinter::PrivateChatLeft(uint32_t pcref, uint16_t sock, const std::string& nick)
{
    if (m_json) {
        return PrintJson(
            m_out,
            Json{{"type", "private_chat_leave"}, {"chat", pcref}, {"id", sock}, {"nick", nick}});
    }
    Line("[chat " + std::to_string(pcref) + "] " + Who(sock, nick) + " left");
}

void CliPrinter::TransferDone(bool download, const std::string& path, uint64_t bytes,
                              Nothing nothing)
{
    if (m_json) {
        Json line{{"type", download ? "download" : "upload"},
                  {"path", path},
                  {"bytes", bytes},
                  {"empty", nothing == Nothing::Empty}};
        if (nothing == Nothing::Complete) line["complete"] = true;
        return PrintJson(m_out, line);
    }
    if (nothing == Nothing::Empty) return Line(path + ": the file is empty; nothing was written");
    if (nothing == Nothing::Complete) {
        return Line(path + ": already complete; the server had nothing more to send");
    }
    Line(std::string(download ? "Downloaded " : "Uploaded ") + path + ": " + std::to_string(bytes) +
         " bytes");
}

void CliPrinter::TrackerListHeader()
{
    if (!m_json) Line("ADDRESS               USERS NAME / DESCRIPTION");
}

void CliPrinter::TrackerServer(const std::string& tracker, const hl::TrackerServer& server)
{
    const std::string address = server.address + ":" + std::to_string(server.port);
    const std::string name = m_text.Shown(server.name);
    const std::string description = m_text.Shown(server.description);
    if (m_json) {
        PrintJson(m_out, Json{{"type", "server"},
                              {"tracker", tracker},
                              {"address", server.address},
                              {"port", server.port},
                              {"users", server.users},
                              {"name", name},
                              {"description", description}});
        return;
    }
    char users[8];
    std::snprintf(users, sizeof users, "%5u", unsigned(server.users));
    std::string line = address;
    line.resize(std::max<size_t>(line.size() + 1, 22), ' ');
    line += users;
    line += " " + name;
    if (!description.empty()) line += " / " + description;
    std::replace(line.begin(), line.end(), '\n', ' ');  // one server, one line
    Line(line);
}
