#include "engine/FolderUploadTree.h"

#include "engine/Records.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A level of an item's path carries its length in one byte.
constexpr size_t kMaxWireName = 255;
// The item header's size word counts the type, the level count and every level.
constexpr size_t kMaxHeaderBody = std::numeric_limits<uint16_t>::max();
constexpr char kSubstitute = 0x1A;

bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = uint8_t(text[i]);
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

size_t HeaderBodySize(const std::vector<std::string>& wire)
{
    size_t size = 4;
    for (const std::string& level : wire) size += 3 + level.size();
    return size;
}

std::string Joined(const std::vector<std::string>& levels, const std::string& last = {})
{
    std::string out;
    for (const std::string& level : levels) out += (out.empty() ? "" : "/") + level;
    if (!last.empty()) out += (out.empty() ? "" : "/") + last;
    return out;
}

}  // namespace

FolderUploadTree::FolderUploadTree(const std::filesystem::path& root, int32_t encoding)
    : m_rootPath(root), m_encoding(encoding)
{
    m_root = open(root.c_str(), kFolderFlags);
}

FolderUploadTree::~FolderUploadTree()
{
    if (m_root >= 0) close(m_root);
}

bool FolderUploadTree::WireFormOf(const std::string& local, int32_t encoding, std::string* wire,
                                  std::string* why)
{
    if (!IsUtf8(local)) {
        *why = "its name is not UTF-8, so it cannot be written in the server's encoding";
        return false;
    }
    std::string converted = local;
    if (encoding != 0 && (TextUtils::ConvertFromUTF8(converted, encoding - 1) != 0 ||
                          (converted.find(kSubstitute) != std::string::npos &&
                           local.find(kSubstitute) == std::string::npos))) {
        *why = "its name has characters the server's encoding cannot write";
        return false;
    }
    if (converted.size() > kMaxWireName) {
        *why = "its name is longer than " + std::to_string(kMaxWireName) + " bytes";
        return false;
    }
    *wire = std::move(converted);
    return true;
}

void FolderUploadTree::Walk()
{
    m_entries.clear();
    m_leftOut.clear();
    if (!IsOpen()) return;
    std::vector<std::string> local;
    std::vector<std::string> wire;
    WalkFolder(dup(m_root), local, wire);
}

void FolderUploadTree::Leave(const std::vector<std::string>& local, const std::string& name,
                             const std::string& reason)
{
    m_leftOut.push_back({Joined(local, name), reason});
}

void FolderUploadTree::WalkFolder(int fd, std::vector<std::string>& local,
                                  std::vector<std::string>& wire)
{
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            Leave(local, name, std::strerror(errno));
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            Leave(local, name, "is a link; links are not followed");
            continue;
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
            Leave(local, name, "is neither a file nor a folder");
            continue;
        }
        std::string wireName;
        std::string why;
        if (!WireFormOf(name, m_encoding, &wireName, &why)) {
            Leave(local, name, why);
            continue;
        }
        wire.push_back(wireName);
        local.push_back(name);
        const bool folder = S_ISDIR(info.st_mode);
        const uint64_t size = folder ? 0 : uint64_t(info.st_size);
        if (HeaderBodySize(wire) > kMaxHeaderBody) {
            Leave({}, Joined(local), "lies too deep for a path the server can be sent");
        } else if (!folder &&
                   UploadObjectSize(wireName.size(), size) > std::numeric_limits<uint32_t>::max()) {
            Leave({}, Joined(local), "is too big to upload: a transfer carries less than 4 GiB");
        } else {
            m_entries.push_back({folder, local, wire, size});
            if (folder) {
                const int child = openat(dirfd(dir), name.c_str(), kFolderFlags);
                if (child < 0) {
                    // The folder itself goes; what it holds cannot be read.
                    Leave({}, Joined(local),
                          std::string("cannot be read: ") + std::strerror(errno));
                } else {
                    WalkFolder(child, local, wire);
                }
            }
        }
        local.pop_back();
        wire.pop_back();
    }
    closedir(dir);
}

uint64_t FolderUploadTree::TransferSizeOf(const std::vector<Entry>& entries)
{
    uint64_t total = 0;
    for (const Entry& entry : entries) {
        if (!entry.folder) total += UploadObjectSize(entry.wire.back().size(), entry.size);
    }
    return total;
}

int FolderUploadTree::OpenFile(const std::vector<std::string>& levels) const
{
    if (!IsOpen() || levels.empty()) {
        errno = ENOENT;
        return -1;
    }
    int fd = dup(m_root);
    for (size_t i = 0; fd >= 0 && i + 1 < levels.size(); ++i) {
        const int next = openat(fd, levels[i].c_str(), kFolderFlags);
        const int why = errno;
        close(fd);
        fd = next;
        errno = why;
    }
    if (fd < 0) return -1;
    const int file = openat(fd, levels.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int why = errno;
    close(fd);
    if (file < 0) {
        errno = why;
        return -1;
    }
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        errno = EISDIR;
        return -1;
    }
    return file;
}

std::filesystem::path FolderUploadTree::PathOf(const std::vector<std::string>& levels) const
{
    std::filesystem::path path = m_rootPath;
    for (const std::string& level : levels) path /= level;
    return path;
}

}  // namespace hl
