#include "transfer/DownloadFileName.h"

#include "store/TextUtils.h"

#include <cstdio>
#include <cstring>

namespace hl {

namespace {

constexpr size_t kMaxExtensionBytes = 16;

// FNV-1a: fixed for ever, since it names files that a later run must find again.
uint32_t NameHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// `text` cut to at most `bytes`, never inside a UTF-8 sequence.
std::string_view CutAtCharacter(std::string_view text, size_t bytes)
{
    if (text.size() <= bytes) return text;
    size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string Shortened(const std::string& name)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(NameHash(name)));
    std::string_view stem = name;
    std::string_view extension;
    if (const size_t dot = stem.rfind('.');
        dot != std::string_view::npos && dot > 0 && stem.size() - dot <= kMaxExtensionBytes) {
        extension = stem.substr(dot);
        stem = stem.substr(0, dot);
    }
    const size_t room = DownloadFileName::kMaxNameBytes - extension.size() - std::strlen(tag);
    std::string out(CutAtCharacter(stem, room));
    out += tag;
    out += extension;
    return out;
}

}  // namespace

std::string DownloadFileName::MakeSafe(std::string_view name)
{
    std::string safe(name);
    for (char& c : safe) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (safe.empty()) return "_";
    if (safe == "." || safe == "..") return std::string(safe.size(), '_');
    if (safe.size() > kMaxNameBytes) return Shortened(safe);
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

std::filesystem::path DownloadFileName::PartialOf(const std::filesystem::path& target)
{
    std::filesystem::path partial = target;
    partial += kPartialSuffix;
    return partial;
}

uint64_t DownloadFileName::HeldFor(const std::filesystem::path& target)
{
    for (const std::filesystem::path& path : {PartialOf(target), target}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) continue;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        return ec ? 0 : uint64_t(size);
    }
    return 0;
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

DownloadFileName::Target DownloadFileName::TargetOf(std::string_view localPath,
                                                    std::string_view remotePath, int32_t encoding)
{
    Target target;
    SplitLocalPath(localPath, remotePath, &target.folder, &target.wireName);
    target.name = FromWire(target.wireName, encoding);
    target.path = target.folder / target.name;
    return target;
}

std::string DownloadFileName::RequestPath(const std::filesystem::path& folder,
                                          std::string_view wireName)
{
    return folder.string() + "/" + std::string(wireName);
}

}  // namespace hl
