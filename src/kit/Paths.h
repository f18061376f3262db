#pragma once

#include <sys/types.h>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kit {

// Where the program keeps and finds its files. Every call reads the environment afresh, so a
// change of $HOME or an XDG variable applies to the next call.
class Paths {
public:
    // $HOME, or the home folder of the user database when $HOME is unset or empty.
    static std::filesystem::path HomeDir();
    // $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not absolute.
    static std::filesystem::path ConfigHome();
    // $XDG_DATA_HOME, or ~/.local/share when it is unset, empty or not absolute.
    static std::filesystem::path DataHome();

    // The settings file's folder: ConfigHome()/kobaltrine.
    static std::filesystem::path SettingsDir();
    // The user's writable data: DataHome()/kobaltrine.
    static std::filesystem::path UserDataDir();
    static std::filesystem::path BookmarkDir();
    // The user's own icon set, which takes precedence over the shipped one.
    static std::filesystem::path UserIconSet();
    // XDG_DOWNLOAD_DIR from ConfigHome()/user-dirs.dirs, else ~/Downloads.
    static std::filesystem::path DownloadDir();

    // The running program (/proc/self/exe), or an empty path when it cannot be read.
    static std::filesystem::path ExecutablePath();
    // Read-only data: <program folder>/../share/kobaltrine when that folder exists (installed
    // tree and build tree alike), else the folder the program was built to be installed into.
    static std::filesystem::path DataDir();
    // Where a loadable module of the program is looked for, in order: beside the program (a
    // build's bin folder), the folder it is installed into, the build tree it was built in.
    static std::vector<std::filesystem::path> ModuleCandidates(std::string_view fileName,
                                                               std::string_view installPath,
                                                               std::string_view buildPath);

    // Creates the folder and any missing parents with `mode` (0700 for folders that hold
    // secrets); existing folders keep their mode. True when the folder exists afterwards.
    static bool EnsureDir(const std::filesystem::path& path, mode_t mode = 0700);

    // The value of `key` in the text of a user-dirs.dirs file, $HOME expanded, or an empty
    // path when the key is missing or its value is neither absolute nor under $HOME.
    static std::filesystem::path ParseUserDir(std::string_view fileText, std::string_view key,
                                              const std::filesystem::path& home);
};

}  // namespace kit
