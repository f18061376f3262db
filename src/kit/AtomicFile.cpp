#include "kit/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace kit {

namespace {

// Where the bytes of `path` really live: a symbolic link is followed to its final target, so
// that the link stays a link (a settings file kept in a dotfiles folder, say). Up to 40 hops,
// as the system allows; a loop or a dangling link ends at the last name reached.
std::filesystem::path FinalTarget(const std::filesystem::path& path)
{
    std::filesystem::path target = path;
    std::error_code ec;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& link, std::string_view data, mode_t mode)
{
    const std::filesystem::path path = FinalTarget(link);
    // Built by appending: GCC 12 at -O3 takes "." + a temporary string for an overlapping copy.
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string tmpl = (path.parent_path() / name).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(tmpl.c_str(), path.c_str()) == 0) return true;
    unlink(tmpl.c_str());
    return false;
}

}  // namespace kit
