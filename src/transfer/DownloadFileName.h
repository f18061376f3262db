#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hl {

// The local name of a download. The name comes from the server, so it is made a single plain
// file name before it becomes a path: whatever the server sends, the file lands inside the
// download folder.
class DownloadFileName {
public:
    // Where a granted download lands, from the local and remote paths of its grant.
    struct Target {
        std::filesystem::path folder;  // the folder it goes into
        std::string wireName;          // the name as the server sent it
        std::string name;              // FromWire(wireName): the name it has here
        std::filesystem::path path;    // folder / name: the file (or folder) written
    };

    // What a file in progress carries after its name, a single download as a folder's item:
    // it takes its own name only once whole.
    static constexpr const char* kPartialSuffix = ".hpf";
    // The longest local name: what the file system takes (255 bytes) less that suffix.
    static constexpr size_t kMaxNameBytes = 251;

    // One path component: "/" and NUL become "_", and a name that is empty, "." or ".." has its
    // dots replaced ("_", "_", "__"). A name longer than kMaxNameBytes is shortened: cut at a
    // character's start, then "~" and eight hex digits of a hash of the whole name, and its
    // extension (up to 16 bytes) kept. So the same name is shortened the same way every time
    // and two long names that differ anywhere stay apart. Everything else is kept as it is.
    static std::string MakeSafe(std::string_view name);

    // The server's name (wire bytes) converted to UTF-8 with the setting "encoding" (0: none),
    // then made safe.
    static std::string FromWire(std::string_view wireName, int32_t encoding);

    // Where the download of `wireName` is written: folder / FromWire(wireName, encoding).
    // Whoever measures a partial file for a resume measures this path.
    static std::filesystem::path PathIn(const std::filesystem::path& folder,
                                        std::string_view wireName, int32_t encoding);

    // File windows hand on a local path built as the download folder, "/", and the received
    // name, which is also the last level of the remote path. Takes that path apart again into
    // the folder and the name as received, so that a name holding "/" or ".." cannot climb out
    // of the folder. When the local path does not end in the remote name, its last component
    // is the name.
    static void SplitLocalPath(std::string_view localPath, std::string_view remotePath,
                               std::filesystem::path* folder, std::string* wireName);

    // The local name rule in one piece: SplitLocalPath, then PathIn. Every part that names a
    // download's local file (its row, its job, a resume's measure) asks this.
    static Target TargetOf(std::string_view localPath, std::string_view remotePath,
                           int32_t encoding);
    // The file a download to `target` writes until it is whole: beside it, kPartialSuffix added.
    static std::filesystem::path PartialOf(const std::filesystem::path& target);
    // Where a resume of the download to `target` goes on from: the partial file's length, or,
    // without one, the length of a file under the target's own name (a partial copy an
    // earlier version left there, or a whole one the server then has nothing more for). 0 when
    // neither is a regular file.
    static uint64_t HeldFor(const std::filesystem::path& target);

    // The local path a download request carries for `wireName` in `folder`, the form TargetOf
    // takes apart again.
    static std::string RequestPath(const std::filesystem::path& folder, std::string_view wireName);
};

}  // namespace hl
