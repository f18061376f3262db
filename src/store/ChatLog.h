#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// The chat kept on disk: one folder per server under the root, one plain UTF-8 file per chat
// and day, one time-stamped line per entry. Names that come from a server or a user become a
// single safe path component first, so nothing written ever leaves the root.
class ChatLog {
public:
    // A conversation of "" is the server's public chat.
    static constexpr const char* kPublicChat = "";

    // An empty root means the user's folder ($XDG_DATA_HOME/kobaltrine/Logs).
    explicit ChatLog(std::filesystem::path root = {});

    static std::filesystem::path DefaultRoot();
    // One path component for any text: separators, control bytes and broken UTF-8 become "_",
    // no ".." and no leading dot remain, never empty, at most kMaxNameBytes bytes.
    static std::string SafeName(const std::string& name);
    static constexpr size_t kMaxNameBytes = 120;

    // The file that takes the lines of that chat written on the day of `when` (local time).
    std::filesystem::path FileFor(const std::string& server, const std::string& conversation,
                                  std::time_t when) const;

    // Appends "[YYYY-MM-DD HH:MM:SS] text" to that day's file; line breaks inside the text become
    // spaces so an entry stays one line. False (and nothing written) when the file cannot be
    // opened or written.
    bool Append(const std::string& server, const std::string& conversation, const std::string& text,
                std::time_t when = std::time(nullptr)) const;

    // The last `count` lines of that chat across its days, oldest first.
    std::vector<std::string> LastLines(const std::string& server, const std::string& conversation,
                                       size_t count) const;

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path FolderFor(const std::string& server) const;
    static std::string FilePrefix(const std::string& conversation);

    std::filesystem::path m_root;
};
