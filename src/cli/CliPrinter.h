#pragma once

#include "cli/CliText.h"
#include "cli/CliUser.h"
#include "engine/FileMessages.h"
#include "kit/Message.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// What the terminal client prints on standard output: lines of text for people, or with
// --json one JSON object per line (a "type" and its fields) for scripts. Every value is handed
// in as the engine gave it (wire bytes) and converted here; each line is flushed at once, so a
// listener on a pipe sees events as they come.
namespace hl {
struct TrackerServer;
}

class CliPrinter {
public:
    CliPrinter(std::ostream& out, bool json, CliText text);

    // Users, chat and messages: every nick and text in UTF-8, as the engine gives them.

    void ServerInfo(const std::string& name, int32_t version, const std::string& agreement);
    void UserListHeader();
    // A tracker's servers: the table's heading, then one line or JSON object per server.
    void TrackerListHeader();
    void TrackerServer(const std::string& tracker, const hl::TrackerServer& server);
    void User(const CliUser& user);
    void UserInfo(uint16_t sock, const std::string& nick, const std::string& info);

    void Chat(const std::string& text);
    void PrivateChat(uint32_t pcref, const std::string& text);
    void Message(uint16_t sock, const std::string& nick, const std::string& text);
    // A message from the server itself.
    void ServerMessage(const std::string& text);
    void Joined(const CliUser& user);
    void Changed(const CliUser& before, const CliUser& after);
    // nick empty when the user was not known.
    void Left(uint16_t sock, const std::string& nick);
    // The inviter's nick and the posted news are UTF-8, as the engine gives them.
    void Invitation(uint16_t sock, const std::string& nick, uint32_t pcref);
    void NewsPosted(const std::string& text);

    // Files. "modified" is seconds since 1970, when the server gives it.
    void FileEntry(const std::string& type, const std::string& creator, uint32_t size,
                   const std::string& name, std::optional<int64_t> modified);
    // The engine's information event: its finished text (UTF-8) for people, its fields for
    // --json.
    void FileInfo(const hl::FileInfo& info);
    // A text file's text (UTF-8, line feeds), as it is: nothing added at its end.
    void FileText(const std::string& name, const std::string& text);

    // News: every text UTF-8, as the engine gives it.
    void NewsText(const std::string& news);
    // type 2 is a bundle, 3 a category; count its articles.
    void NewsFolderEntry(const std::string& name, int32_t type, int32_t count);
    void ArticleEntry(uint16_t id, uint32_t parentId, int64_t time, const std::string& sender,
                      const std::string& subject);
    // date: the engine's local time text (UTF-8).
    void Article(const std::string& subject, const std::string& sender, const std::string& date,
                 const std::string& content);

    // A private chat room of ours.
    void PrivateChatJoined(uint32_t pcref);
    void PrivateChatMember(uint32_t pcref, const CliUser& user);
    void PrivateChatTopic(uint32_t pcref, const std::string& topic);  // UTF-8
    void PrivateChatChanged(uint32_t pcref, const CliUser& user);
    void PrivateChatLeft(uint32_t pcref, uint16_t sock, const std::string& nick);

    // An account (login and name in UTF-8): one line of the list, or with detailed its rights
    // group by group.
    void Account(const std::string& login, const std::string& name, bool hasPassword,
                 uint64_t access, bool detailed);

    // A transfer that has ended well: what was written or sent, and how many bytes moved; or a
    // download that had nothing to write, and why.
    enum class Nothing { No, Empty, Complete };
    void TransferDone(bool download, const std::string& path, uint64_t bytes,
                      Nothing nothing = Nothing::No);

    // Seconds since 1970 as a local time, "2024-01-31 13:07:09".
    static std::string LocalTime(int64_t seconds);

private:
    // Converted text without the line break that servers put before a chat line.
    std::string Shown(const std::string& wire) const;
    // The same for text the engine has converted already.
    static std::string Trimmed(const std::string& text);
    // "nick [id]", or "User id" without a nick.
    static std::string Who(uint16_t id, const std::string& nick);
    void Line(const std::string& text);

    std::ostream& m_out;
    bool m_json;
    CliText m_text;
};
