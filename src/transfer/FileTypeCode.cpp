#include "transfer/FileTypeCode.h"

#include "kit/FourCC.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <magic.h>
#include <sys/xattr.h>

namespace hl {

namespace {

constexpr uint32_t kBinary = kit::FourCC("BINA");
constexpr uint32_t kText = kit::FourCC("TEXT");
constexpr uint32_t kMp3 = kit::FourCC("MP3 ");

struct ExtensionCode {
    const char* extension;
    uint32_t code;
};

constexpr ExtensionCode kExtensions[] = {
    {"zip", kit::FourCC("ZIP ")},
    {"gz", kit::FourCC("ZIP ")},
    {"txt", kText},
    {"html", kText},
    {"cpp", kText},
    {"h", kText},
    {"c", kText},
    {"htm", kText},
    {"pl", kText},
    {"mov", kit::FourCC("MooV")},
    {"bmp", kit::FourCC("BMP ")},
    {"gif", kit::FourCC("GIFf")},
    {"png", kit::FourCC("PNGf")},
    {"mp3", kMp3},
    {"wav", kit::FourCC("WAVE")},
    {"mpg", kit::FourCC("MPEG")},
    {"mpeg", kit::FourCC("MPEG")},
    {"pict", kit::FourCC("PICT")},
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\0' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

std::string ReadMimeAttribute(const std::filesystem::path& file)
{
    char value[256];
    const ssize_t n = getxattr(file.c_str(), FileTypeCode::kMimeAttribute, value, sizeof value);
    if (n <= 0) return {};
    return std::string(Trim(std::string_view(value, size_t(n))));
}

std::string GuessMimeType(const std::filesystem::path& file)
{
    // A cookie of its own per call: libmagic's cookies are not shared between threads.
    std::unique_ptr<magic_set, decltype(&magic_close)> cookie(
        magic_open(MAGIC_MIME_TYPE | MAGIC_SYMLINK | MAGIC_ERROR), &magic_close);
    if (!cookie || magic_load(cookie.get(), nullptr) != 0) return {};
    const char* type = magic_file(cookie.get(), file.c_str());
    return type ? std::string(type) : std::string();
}

}  // namespace

std::optional<uint32_t> FileTypeCode::ForName(std::string_view fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string extension = Lower(fileName.substr(dot + 1));
    for (const ExtensionCode& entry : kExtensions) {
        if (extension == entry.extension) return entry.code;
    }
    return kBinary;
}

uint32_t FileTypeCode::ForMimeType(std::string_view mimeType)
{
    const size_t semicolon = mimeType.find(';');
    if (semicolon != std::string_view::npos) mimeType = mimeType.substr(0, semicolon);
    const std::string type = Lower(Trim(mimeType));
    if (type.starts_with("text/")) return kText;
    if (type == "audio/x-mpeg" || type == "audio/mpeg") return kMp3;
    return kBinary;
}

std::string FileTypeCode::MimeTypeOf(const std::filesystem::path& file)
{
    std::string type = ReadMimeAttribute(file);
    if (type.empty()) type = GuessMimeType(file);
    return type;
}

uint32_t FileTypeCode::ForFile(const std::filesystem::path& file)
{
    if (std::optional<uint32_t> code = ForName(file.filename().native())) return *code;
    return ForMimeType(MimeTypeOf(file));
}

}  // namespace hl
