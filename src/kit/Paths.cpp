#include "kit/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef KOB_INSTALL_DATA_DIR
#define KOB_INSTALL_DATA_DIR "/usr/local/share/kobaltrine"
#endif

namespace fs = std::filesystem;

namespace kit {

namespace {

constexpr const char* kAppFolder = "kobaltrine";

// An XDG base folder: only an absolute value counts, anything else falls back to the default.
fs::path XdgHome(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return fs::path(value);
    return Paths::HomeDir() / fallback;
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string Unescape(std::string_view s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// The raw text between the quotes of `KEY="..."`, or false when the line is not that.
bool QuotedValue(std::string_view line, std::string_view key, std::string_view& value)
{
    line = TrimLeft(line);
    if (line.substr(0, key.size()) != key) return false;
    line = TrimLeft(line.substr(key.size()));
    if (line.empty() || line.front() != '=') return false;
    line = TrimLeft(line.substr(1));
    if (line.empty() || line.front() != '"') return false;
    line.remove_prefix(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            value = line.substr(0, i);
            return true;
        }
    }
    return false;
}

}  // namespace

fs::path Paths::HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home);

    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] != '\0') {
        return fs::path(result->pw_dir);
    }
    // Nowhere sensible to go: the root, where writes fail, rather than the current folder.
    return fs::path("/");
}

fs::path Paths::ConfigHome()
{
    return XdgHome("XDG_CONFIG_HOME", ".config");
}

fs::path Paths::DataHome()
{
    return XdgHome("XDG_DATA_HOME", ".local/share");
}

fs::path Paths::SettingsDir()
{
    return ConfigHome() / kAppFolder;
}

fs::path Paths::UserDataDir()
{
    return DataHome() / kAppFolder;
}

fs::path Paths::BookmarkDir()
{
    return UserDataDir() / "Bookmarks";
}

fs::path Paths::UserIconSet()
{
    return UserDataDir() / "UserIcons" / "hotline.rsrc";
}

fs::path Paths::ParseUserDir(std::string_view fileText, std::string_view key, const fs::path& home)
{
    fs::path found;
    while (!fileText.empty()) {
        size_t end = fileText.find('\n');
        std::string_view line = fileText.substr(0, end);
        fileText.remove_prefix(end == std::string_view::npos ? fileText.size() : end + 1);

        std::string_view raw;
        if (!QuotedValue(line, key, raw)) continue;
        // Like the shell that reads this file, the last assignment wins.
        constexpr std::string_view kHome = "$HOME";
        if (raw.substr(0, kHome.size()) == kHome &&
            (raw.size() == kHome.size() || raw[kHome.size()] == '/')) {
            std::string rest = Unescape(raw.substr(kHome.size()));
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            found = rest.empty() ? home : home / rest;
        } else if (!raw.empty() && raw.front() == '/') {
            found = fs::path(Unescape(raw));
        }
    }
    return found;
}

fs::path Paths::DownloadDir()
{
    fs::path home = HomeDir();
    std::ifstream file(ConfigHome() / "user-dirs.dirs", std::ios::binary);
    if (file) {
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        fs::path dir = ParseUserDir(text, "XDG_DOWNLOAD_DIR", home);
        if (!dir.empty()) return dir;
    }
    return home / "Downloads";
}

fs::path Paths::ExecutablePath()
{
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe;
}

fs::path Paths::DataDir()
{
    fs::path exe = ExecutablePath();
    if (!exe.empty()) {
        fs::path beside = (exe.parent_path() / ".." / "share" / kAppFolder).lexically_normal();
        std::error_code error;
        if (fs::is_directory(beside, error)) return beside;
    }
    return fs::path(KOB_INSTALL_DATA_DIR);
}

bool Paths::EnsureDir(const fs::path& path, mode_t mode)
{
    if (path.empty()) return false;
    std::error_code error;
    if (fs::is_directory(path, error)) return true;

    fs::path level;
    for (const fs::path& part : path) {
        level /= part;
        if (part == "/" || part.empty()) continue;
        if (fs::is_directory(level, error)) continue;
        if (mkdir(level.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, error);
}

std::vector<std::filesystem::path> Paths::ModuleCandidates(std::string_view fileName,
                                                           std::string_view installPath,
                                                           std::string_view buildPath)
{
    std::vector<std::filesystem::path> paths;
    if (const std::filesystem::path self = ExecutablePath(); !self.empty())
        paths.push_back(self.parent_path() / fileName);
    paths.emplace_back(installPath);
    paths.emplace_back(buildPath);
    return paths;
}

}  // namespace kit
