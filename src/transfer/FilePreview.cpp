#include "transfer/FilePreview.h"

#include "engine/WireText.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hl {

namespace {

uint32_t U32At(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
}

bool StartsWith(std::span<const uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Where the "DATA" fork of a whole flattened file lies, when the bytes are exactly one:
// "FILP", version 1, then as many forks as announced, each a 16-byte header and its data.
std::optional<std::pair<size_t, size_t>> DataForkIn(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 24 || !StartsWith(bytes, "FILP") || bytes[4] != 0 || bytes[5] != 1)
        return std::nullopt;
    const size_t forks = size_t(bytes[22]) << 8 | bytes[23];
    size_t at = 24;
    std::optional<std::pair<size_t, size_t>> data;
    for (size_t fork = 0; fork < forks; ++fork) {
        if (bytes.size() - at < 16) return std::nullopt;
        const size_t length = U32At(bytes, at + 12);
        if (bytes.size() - at - 16 < length) return std::nullopt;
        if (StartsWith(bytes.subspan(at), "DATA") && !data) data = {at + 16, length};
        at += 16 + length;
    }
    if (at != bytes.size()) return std::nullopt;
    // A file without a data fork is an empty one.
    return data ? data : std::pair<size_t, size_t>{at, 0};
}

bool IsBmpHeader(std::span<const uint8_t> data)
{
    // "BM", then the information header's length at 14 (little-endian), one of the few sizes
    // the format has had: two letters alone begin many a text.
    if (data.size() < 26 || !StartsWith(data, "BM")) return false;
    const uint32_t header = uint32_t(data[14]) | uint32_t(data[15]) << 8 |
                            uint32_t(data[16]) << 16 | uint32_t(data[17]) << 24;
    for (uint32_t size : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (header == size) return true;
    return false;
}

// The image kind a type code names, if any.
const char* ImageKindOfType(std::string_view type)
{
    if (type == "JPEG") return "JPEG";
    if (type == "PNGf" || type == "PNG ") return "PNG";
    if (type == "GIFf" || type == "GIF ") return "GIF";
    if (type == "BMP " || type == "BMPf") return "BMP";
    return nullptr;
}

}  // namespace

std::vector<uint8_t> FilePreview::DataOf(std::vector<uint8_t> fetched,
                                         std::optional<uint64_t> fileSize)
{
    // As many bytes as the file holds: the bare data fork.
    if (fileSize && *fileSize == fetched.size()) return fetched;
    const auto fork = DataForkIn(fetched);
    if (!fork) return fetched;
    return std::vector<uint8_t>(fetched.begin() + std::ptrdiff_t(fork->first),
                                fetched.begin() + std::ptrdiff_t(fork->first + fork->second));
}

const char* FilePreview::ImageFormat(std::span<const uint8_t> data)
{
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "JPEG";
    if (StartsWith(data, "\x89PNG\r\n\x1A\n")) return "PNG";
    if (StartsWith(data, "GIF87a") || StartsWith(data, "GIF89a")) return "GIF";
    if (IsBmpHeader(data)) return "BMP";
    return nullptr;
}

bool FilePreview::LooksLikeText(std::span<const uint8_t> data)
{
    size_t controls = 0;
    for (const uint8_t c : data) {
        if (c == 0) return false;
        const bool allowed = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1B;
        if ((c < 0x20 && !allowed) || c == 0x7F) ++controls;
    }
    return controls * 100 <= data.size();
}

FilePreview::Content FilePreview::Read(std::vector<uint8_t> data, std::string_view typeCode,
                                       int32_t encoding)
{
    Content content;
    if (const char* format = ImageFormat(data)) {
        // An image type code that names another kind changes nothing: the bytes say which.
        content.kind = Kind::Image;
        content.imageFormat = format;
        content.bytes = std::move(data);
        return content;
    }
    // A file of an image type whose bytes are no image of it is damaged, not text.
    if (ImageKindOfType(typeCode) || !LooksLikeText(data)) return content;
    content.kind = Kind::Text;
    std::string text(data.begin(), data.end());
    // A byte order mark says UTF-8 whatever the server's encoding.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    } else {
        text = WireText::FromWire(std::move(text), encoding);
    }
    TextUtils::ConvertReturnsToLF(text);
    content.text = std::move(text);
    return content;
}

}  // namespace hl
