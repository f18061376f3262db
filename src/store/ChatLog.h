#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The chat kept on disk: one folder per server under the root, one plain UTF-8 file per chat
// and day, one time-stamped line per entry. Names that come from a server or a user become a
// single safe path component first, so nothing written ever leaves the root.
//
// A day's file stays open and lines gather in memory: they are written out once they are a
// second old (or many), by Flush, and before the log goes; Sync also makes them durable. So a
// crash loses at most the last second, and a normal exit nothing.
class ChatLog {
public:
    // A conversation of "" is the server's public chat.
    static constexpr const char* kPublicChat = "";
    // Lines wait in memory no longer than this, and no more than kMaxHeldBytes of them.
    static constexpr std::chrono::milliseconds kMaxHold{1000};
    static constexpr size_t kMaxHeldBytes = 64 * 1024;
    // The conversation of a private chat room, kept apart from every nick's conversation.
    static std::string RoomConversation(uint32_t pcref);
    static bool IsRoomConversation(const std::string& conversation);

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // An empty root means the user's folder ($XDG_DATA_HOME/kobaltrine/Logs). `clock` (the
    // steady clock when empty) says how old the held lines are.
    explicit ChatLog(std::filesystem::path root = {}, Clock clock = {});
    ~ChatLog();
    ChatLog(const ChatLog&) = delete;
    ChatLog& operator=(const ChatLog&) = delete;

    static std::filesystem::path DefaultRoot();
    // One path component for any text: separators, control bytes and broken UTF-8 become "_",
    // no ".." and no leading dot remain, never empty, at most kMaxNameBytes bytes.
    static std::string SafeName(const std::string& name);
    static constexpr size_t kMaxNameBytes = 120;

    // The file that takes the lines of that chat written on the day of `when` (local time).
    std::filesystem::path FileFor(const std::string& server, const std::string& conversation,
                                  std::time_t when) const;

    // Adds "[YYYY-MM-DD HH:MM:SS] text" to that day's file; line breaks inside the text become
    // spaces so an entry stays one line. False (and nothing kept) when the file cannot be
    // opened, or when lines held before could not be written.
    bool Append(const std::string& server, const std::string& conversation, const std::string& text,
                std::time_t when = std::time(nullptr));
    // Writes out every held line; false when some could not be written.
    bool Flush();
    // Flush, then makes what was written durable and closes the files of other days.
    bool Sync();
    // Lines held in memory, not yet written.
    bool HasHeldLines() const;

    // The last `count` lines of that chat across its days, oldest first.
    std::vector<std::string> LastLines(const std::string& server, const std::string& conversation,
                                       size_t count);
    // Every line of that chat across its days, newest first, until `visit` says false.
    void VisitNewestFirst(const std::string& server, const std::string& conversation,
                          const std::function<bool(const std::string& line)>& visit);

    const std::filesystem::path& Root() const { return m_root; }

private:
    struct OpenFile {
        int fd = -1;
        std::string held;  // lines not yet written
        std::chrono::steady_clock::time_point heldSince;
        bool unsynced = false;  // written since the last sync
        bool used = true;       // taken a line since the last sync
    };

    std::filesystem::path FolderFor(const std::string& server) const;
    // The day files of that chat, newest first.
    std::vector<std::filesystem::path> DaysOf(const std::string& server,
                                              const std::string& conversation) const;
    static std::string FilePrefix(const std::string& conversation);
    static bool WriteOut(OpenFile& file);
    std::chrono::steady_clock::time_point Now() const;

    std::filesystem::path m_root;
    Clock m_clock;
    std::map<std::filesystem::path, OpenFile> m_files;
};
