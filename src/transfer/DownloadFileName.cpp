#include "transfer/DownloadFileName.h"

#include "store/TextUtils.h"

namespace hl {

std::string DownloadFileName::MakeSafe(std::string_view name)
{
    std::string safe(name);
    for (char& c : safe) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (safe.empty()) return "_";
    if (safe == "." || safe == "..") return std::string(safe.size(), '_');
    return safe;
}

std::string DownloadFileName::FromWire(std::string_view wireName, int32_t encoding)
{
    std::string name(wireName);
    if (encoding != 0) TextUtils::ConvertToUTF8(name, encoding - 1);
    return MakeSafe(name);
}

std::filesystem::path DownloadFileName::PathIn(const std::filesystem::path& folder,
                                               std::string_view wireName, int32_t encoding)
{
    return folder / FromWire(wireName, encoding);
}

void DownloadFileName::SplitLocalPath(std::string_view localPath, std::string_view remotePath,
                                      std::filesystem::path* folder, std::string* wireName)
{
    // The last level of a remote path; a backslash in the last position does not count.
    std::string_view levels = remotePath;
    if (levels.ends_with('\\')) levels.remove_suffix(1);
    const size_t cut = levels.rfind('\\');
    const std::string_view remoteName =
        cut == std::string_view::npos ? levels : levels.substr(cut + 1);

    if (!remoteName.empty() && localPath.size() > remoteName.size() &&
        localPath.ends_with(remoteName) &&
        localPath[localPath.size() - remoteName.size() - 1] == '/') {
        std::string_view parent = localPath.substr(0, localPath.size() - remoteName.size() - 1);
        *folder = parent.empty() ? std::filesystem::path("/") : std::filesystem::path(parent);
        *wireName = std::string(remoteName);
        return;
    }
    const size_t slash = localPath.rfind('/');
    if (slash == std::string_view::npos) {
        *folder = ".";
        *wireName = std::string(localPath);
        return;
    }
    std::string_view parent = localPath.substr(0, slash);
    *folder = parent.empty() ? std::filesystem::path("/") : std::filesystem::path(parent);
    *wireName = std::string(localPath.substr(slash + 1));
}

}  // namespace hl
