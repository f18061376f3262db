#include "transfer/LocalFolderTree.h"

#include "transfer/DownloadFileName.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder `name` below `parent`, made first when `make`; -1 when it is no folder.
int OpenLevel(int parent, const std::string& name, bool make)
{
    int fd = openat(parent, name.c_str(), kFolderFlags);
    if (fd < 0 && errno == ENOENT && make) {
        if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        fd = openat(parent, name.c_str(), kFolderFlags);
    }
    return fd;
}

}  // namespace

LocalFolderTree::LocalFolderTree(const std::filesystem::path& root) : m_rootPath(root)
{
    m_root = open(root.c_str(), kFolderFlags);
    if (m_root < 0 && errno == ENOENT && mkdir(root.c_str(), 0777) == 0) {
        m_root = open(root.c_str(), kFolderFlags);
    }
}

LocalFolderTree::~LocalFolderTree()
{
    if (m_root >= 0) close(m_root);
}

std::vector<std::string> LocalFolderTree::SafeLevels(const std::vector<std::string>& wireLevels,
                                                     int32_t encoding)
{
    std::vector<std::string> safe;
    safe.reserve(wireLevels.size());
    for (const std::string& level : wireLevels) {
        safe.push_back(DownloadFileName::FromWire(level, encoding));
    }
    return safe;
}

std::filesystem::path LocalFolderTree::PathOf(const std::vector<std::string>& levels) const
{
    std::filesystem::path path = m_rootPath;
    for (const std::string& level : levels) path /= level;
    return path;
}

int LocalFolderTree::OpenParent(const std::vector<std::string>& levels, bool make) const
{
    int fd = dup(m_root);
    for (size_t i = 0; fd >= 0 && i + 1 < levels.size(); ++i) {
        const int next = OpenLevel(fd, levels[i], make);
        // The caller tells a missing level from one in the way by errno.
        const int why = errno;
        close(fd);
        fd = next;
        errno = why;
    }
    return fd;
}

bool LocalFolderTree::MakeFolder(const std::vector<std::string>& levels)
{
    if (!IsOpen() || levels.empty()) return false;
    const int parent = OpenParent(levels, true);
    if (parent < 0) return false;
    const int fd = OpenLevel(parent, levels.back(), true);
    close(parent);
    if (fd < 0) return false;
    close(fd);
    return true;
}

LocalFolderTree::Look LocalFolderTree::LookAt(const std::vector<std::string>& levels) const
{
    Look look;
    if (!IsOpen() || levels.empty()) return {State::InTheWay, 0};
    const int parent = OpenParent(levels, false);
    if (parent < 0) {
        // A missing folder above is made when the file comes; anything else is in the way.
        return {errno == ENOENT ? State::Missing : State::InTheWay, 0};
    }
    struct stat info {};
    if (fstatat(parent, levels.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        look.state = S_ISREG(info.st_mode) ? State::Whole : State::InTheWay;
    } else if (const std::string partial = levels.back() + kPartialSuffix;
               fstatat(parent, partial.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        look.state = S_ISREG(info.st_mode) ? State::Partial : State::InTheWay;
        look.held = uint64_t(info.st_size);
    }
    close(parent);
    return look;
}

int LocalFolderTree::OpenPartial(const std::vector<std::string>& levels, uint64_t offset)
{
    if (!IsOpen() || levels.empty()) return -1;
    const int parent = OpenParent(levels, true);
    if (parent < 0) return -1;
    const std::string partial = levels.back() + kPartialSuffix;
    const int fd =
        openat(parent, partial.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    close(parent);
    if (fd < 0) return -1;
    struct stat info {};
    const bool placed = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        uint64_t(info.st_size) >= offset &&
                        (uint64_t(info.st_size) == offset || ftruncate(fd, off_t(offset)) == 0) &&
                        lseek(fd, off_t(offset), SEEK_SET) == off_t(offset);
    if (!placed) {
        close(fd);
        return -1;
    }
    return fd;
}

bool LocalFolderTree::Finish(const std::vector<std::string>& levels)
{
    if (!IsOpen() || levels.empty()) return false;
    const int parent = OpenParent(levels, false);
    if (parent < 0) return false;
    const std::string partial = levels.back() + kPartialSuffix;
    const bool ok = renameat(parent, partial.c_str(), parent, levels.back().c_str()) == 0;
    close(parent);
    return ok;
}

}  // namespace hl
