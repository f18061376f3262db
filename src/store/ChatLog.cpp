#include "store/ChatLog.h"

#include "kit/Paths.h"

#include <algorithm>
#include <cerrno>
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

ChatLog::ChatLog(fs::path root, Clock clock)
    : m_root(root.empty() ? DefaultRoot() : std::move(root)), m_clock(std::move(clock))
{
}

ChatLog::~ChatLog()
{
    Sync();
    for (auto& [_, file] : m_files) ::close(file.fd);
}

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

namespace {
// A control byte cannot be in a safe name, so no nick's conversation starts with it.
constexpr std::string_view kRoomMark = "\x1Froom ";
}  // namespace

std::string ChatLog::RoomConversation(uint32_t pcref)
{
    return std::string(kRoomMark) + std::to_string(pcref);
}

bool ChatLog::IsRoomConversation(const std::string& conversation)
{
    return conversation.starts_with(kRoomMark);
}

std::string ChatLog::FilePrefix(const std::string& conversation)
{
    // Conversations carry a prefix of their own, so no nick can name the public chat's files.
    if (conversation.empty()) return "Chat ";
    if (conversation.starts_with(kRoomMark))
        return "Room " + SafeName(conversation.substr(kRoomMark.size())) + " ";
    return "Messages " + SafeName(conversation) + " ";
}

fs::path ChatLog::FileFor(const std::string& server, const std::string& conversation,
                          std::time_t when) const
{
    return FolderFor(server) / (FilePrefix(conversation) + DayText(when, "%Y-%m-%d") + ".txt");
}

bool ChatLog::Append(const std::string& server, const std::string& conversation,
                     const std::string& text, std::time_t when)
{
    std::string line = text;
    while (!line.empty() && (line.front() == '\n' || line.front() == '\r')) line.erase(0, 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line = "[" + DayText(when, "%Y-%m-%d %H:%M:%S") + "] " + line + "\n";

    const fs::path path = FileFor(server, conversation, when);
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        if (!kit::Paths::EnsureDir(FolderFor(server), 0700)) return false;
        // Private talk: the file is the user's alone; O_NOFOLLOW keeps a planted link from
        // redirecting the write.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        it = m_files.emplace(path, OpenFile{}).first;
        it->second.fd = fd;
    }
    OpenFile& file = it->second;
    const auto now = Now();
    if (file.held.empty()) file.heldSince = now;
    file.held += line;
    file.used = true;
    bool ok = true;
    if (file.held.size() >= kMaxHeldBytes) ok = WriteOut(file);
    for (auto& [_, other] : m_files)
        if (!other.held.empty() && now - other.heldSince >= kMaxHold) ok = WriteOut(other) && ok;
    return ok;
}

bool ChatLog::WriteOut(OpenFile& file)
{
    size_t done = 0;
    while (done < file.held.size()) {
        const ssize_t n = ::write(file.fd, file.held.data() + done, file.held.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    if (done > 0) file.unsynced = true;
    // What could not be written is given up: held on, it would fail again with every line.
    const bool whole = done == file.held.size();
    file.held.clear();
    return whole;
}

bool ChatLog::Flush()
{
    bool ok = true;
    for (auto& [_, file] : m_files)
        if (!file.held.empty()) ok = WriteOut(file) && ok;
    return ok;
}

bool ChatLog::Sync()
{
    bool ok = Flush();
    for (auto it = m_files.begin(); it != m_files.end();) {
        OpenFile& file = it->second;
        if (file.unsynced && ::fdatasync(file.fd) != 0) ok = false;
        file.unsynced = false;
        // A file that took nothing since the last sync (yesterday's, a closed chat's) goes.
        if (!file.used) {
            ::close(file.fd);
            it = m_files.erase(it);
            continue;
        }
        file.used = false;
        ++it;
    }
    return ok;
}

bool ChatLog::HasHeldLines() const
{
    return std::any_of(m_files.begin(), m_files.end(),
                       [](const auto& entry) { return !entry.second.held.empty(); });
}

std::chrono::steady_clock::time_point ChatLog::Now() const
{
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

std::vector<std::string> ChatLog::LastLines(const std::string& server,
                                            const std::string& conversation, size_t count)
{
    std::vector<std::string> lines;
    if (count == 0) return lines;
    Flush();  // the lines still held are part of the history
    std::vector<std::string> newestFirst;
    for (const fs::path& day : DaysOf(server, conversation)) {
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

std::vector<fs::path> ChatLog::DaysOf(const std::string& server,
                                      const std::string& conversation) const
{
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
    // The dates sort as text.
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

void ChatLog::VisitNewestFirst(const std::string& server, const std::string& conversation,
                               const std::function<bool(const std::string& line)>& visit)
{
    Flush();  // the lines still held are part of the history
    for (const fs::path& day : DaysOf(server, conversation)) {
        std::ifstream in(day, std::ios::binary);
        std::vector<std::string> dayLines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) dayLines.push_back(std::move(line));
        for (auto it = dayLines.rbegin(); it != dayLines.rend(); ++it)
            if (!visit(*it)) return;
    }
}
