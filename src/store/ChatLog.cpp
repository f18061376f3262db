#include "store/ChatLog.h"

#include "kit/Paths.h"

#include <algorithm>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t Utf8Length(const std::string& s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

std::string DayText(std::time_t when, const char* format)
{
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

}  // namespace

ChatLog::ChatLog(fs::path root) : m_root(root.empty() ? DefaultRoot() : std::move(root)) {}

fs::path ChatLog::DefaultRoot()
{
    return kit::Paths::UserDataDir() / "Logs";
}

std::string ChatLog::SafeName(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const size_t n = Utf8Length(name, i);
        const auto c = static_cast<unsigned char>(name[i]);
        if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F || c == '/' || c == '\\'))) {
            out += '_';
            i += n == 0 ? 1 : n;
            continue;
        }
        if (out.size() + n > kMaxNameBytes) break;
        out.append(name, i, n);
        i += n;
    }
    // No "." or ".." component and no hidden file: every dot that starts the name or follows
    // another dot goes.
    const std::string kept = out;
    for (size_t i = 0; i < out.size(); ++i)
        if (kept[i] == '.' && (i == 0 || kept[i - 1] == '.')) out[i] = '_';
    if (out.empty()) out = "_";
    return out;
}

fs::path ChatLog::FolderFor(const std::string& server) const
{
    return m_root / SafeName(server);
}

std::string ChatLog::FilePrefix(const std::string& conversation)
{
    // Conversations carry a prefix of their own, so no nick can name the public chat's files.
    return conversation.empty() ? std::string("Chat ") : "Messages " + SafeName(conversation) + " ";
}

fs::path ChatLog::FileFor(const std::string& server, const std::string& conversation,
                          std::time_t when) const
{
    return FolderFor(server) / (FilePrefix(conversation) + DayText(when, "%Y-%m-%d") + ".txt");
}

bool ChatLog::Append(const std::string& server, const std::string& conversation,
                     const std::string& text, std::time_t when) const
{
    std::string line = text;
    while (!line.empty() && (line.front() == '\n' || line.front() == '\r')) line.erase(0, 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line = "[" + DayText(when, "%Y-%m-%d %H:%M:%S") + "] " + line + "\n";

    const fs::path folder = FolderFor(server);
    if (!kit::Paths::EnsureDir(folder, 0700)) return false;
    const fs::path file = FileFor(server, conversation, when);
    // Private talk: the file is the user's alone; O_NOFOLLOW keeps a planted link from
    // redirecting the write.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    return done == line.size();
}

std::vector<std::string> ChatLog::LastLines(const std::string& server,
                                            const std::string& conversation, size_t count) const
{
    std::vector<std::string> lines;
    if (count == 0) return lines;
    const std::string prefix = FilePrefix(conversation);
    std::vector<fs::path> days;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(FolderFor(server), ec)) {
        const std::string name = entry.path().filename().string();
        // "<prefix>YYYY-MM-DD.txt" exactly: a nick that starts like another's stays apart.
        if (name.size() == prefix.size() + 14 && name.starts_with(prefix) &&
            name.ends_with(".txt") && entry.is_regular_file(ec))
            days.push_back(entry.path());
    }
    // The dates sort as text; newest first until there are enough lines.
    std::sort(days.begin(), days.end(), std::greater<>());
    std::vector<std::string> newestFirst;
    for (const fs::path& day : days) {
        std::ifstream in(day, std::ios::binary);
        std::vector<std::string> dayLines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) dayLines.push_back(std::move(line));
        for (auto it = dayLines.rbegin(); it != dayLines.rend() && newestFirst.size() < count; ++it)
            newestFirst.push_back(std::move(*it));
        if (newestFirst.size() >= count) break;
    }
    lines.assign(std::make_move_iterator(newestFirst.rbegin()),
                 std::make_move_iterator(newestFirst.rend()));
    return lines;
}
