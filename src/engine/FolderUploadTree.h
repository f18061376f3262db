#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {

// The local side of a folder upload: what a folder holds, walked below an open folder one level
// at a time without following links. A link (to anything, anywhere) is never followed: it is
// left out and said so. So are items that are neither a file nor a folder, names that cannot
// be sent (not UTF-8, not writable in the server's encoding, longer than a level of a path
// may be) and files too big for a transfer. Nothing is left out without a reason.
//
// The walk goes depth first, each folder before what it holds, names in byte order.
class FolderUploadTree {
public:
    struct Entry {
        bool folder = false;
        std::vector<std::string> levels;  // local names below the root, the item's own last
        std::vector<std::string> wire;    // the same levels as the server gets them
        uint64_t size = 0;                // a file's length when walked
    };
    struct LeftOut {
        std::string path;    // below the root, "/" between levels
        std::string reason;  // "is a link; links are not followed"
    };

    // Opens `root` (itself never through a link); IsOpen() says whether that worked and errno
    // why not.
    FolderUploadTree(const std::filesystem::path& root, int32_t encoding);
    ~FolderUploadTree();
    FolderUploadTree(const FolderUploadTree&) = delete;
    FolderUploadTree& operator=(const FolderUploadTree&) = delete;

    bool IsOpen() const { return m_root >= 0; }
    const std::filesystem::path& Root() const { return m_rootPath; }

    // Fills Entries() and LeftOut().
    void Walk();
    const std::vector<Entry>& Entries() const { return m_entries; }
    const std::vector<LeftOut>& LeftOutItems() const { return m_leftOut; }
    // What the files' objects come to on the transfer connection.
    uint64_t TransferSize() const { return TransferSizeOf(m_entries); }
    static uint64_t TransferSizeOf(const std::vector<Entry>& entries);

    // The file of these local levels opened for reading, never through a link; -1 (errno set)
    // when it is not a plain file any more.
    int OpenFile(const std::vector<std::string>& levels) const;
    std::filesystem::path PathOf(const std::vector<std::string>& levels) const;

    // A local name as the server gets it: UTF-8 converted to the setting "encoding" (0: kept).
    // False, with *why, when it cannot be sent.
    static bool WireFormOf(const std::string& local, int32_t encoding, std::string* wire,
                           std::string* why);

private:
    void WalkFolder(int fd, std::vector<std::string>& local, std::vector<std::string>& wire);
    void Leave(const std::vector<std::string>& local, const std::string& name,
               const std::string& reason);

    std::filesystem::path m_rootPath;
    int32_t m_encoding = 0;
    int m_root = -1;
    std::vector<Entry> m_entries;
    std::vector<LeftOut> m_leftOut;
};

}  // namespace hl
