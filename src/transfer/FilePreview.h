#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

// What a file's preview shows, read from the bytes a preview fetch brought: text decoded from
// the server's encoding, or an image of a kind the windows draw, or neither. The kind is told
// by the bytes themselves (an image's signature; text has no NUL and hardly a control byte),
// with the file's type code as a second word: a name or a type code alone decides nothing.
class FilePreview {
public:
    // Files larger than this are not previewed.
    static constexpr uint64_t kMostBytes = uint64_t(8) << 20;
    // What a server that ignores the preview option sends beyond the data fork: the flattened
    // file's headers, its information fork with the name and comment, a resource fork's header.
    static constexpr uint64_t kMostHeaderBytes = 64 * 1024;
    // The most a preview's fetch may carry.
    static constexpr uint64_t kMostFetched = kMostBytes + kMostHeaderBytes;

    enum class Kind { Text, Image, Other };
    struct Content {
        Kind kind = Kind::Other;
        std::string text;            // Text: UTF-8, lines ended by line feeds
        std::string imageFormat;     // Image: "JPEG", "PNG", "GIF" or "BMP"
        std::vector<uint8_t> bytes;  // Image: the file's bytes as they came
    };

    // The data fork of what a fetch carried. A server that honours the preview option sends
    // the data fork bare (as many bytes as the file's size, field 207); one that does not
    // sends the whole flattened file, whose data fork is taken out of it. Bytes that are no
    // flattened file are the data as they are.
    static std::vector<uint8_t> DataOf(std::vector<uint8_t> fetched,
                                       std::optional<uint64_t> fileSize);

    // What the data shows as: `typeCode` the file's four-character type ("" when unknown),
    // `encoding` the stored "encoding" setting the server's text is read in.
    static Content Read(std::vector<uint8_t> data, std::string_view typeCode, int32_t encoding);

    // The image format the bytes begin with ("JPEG", "PNG", "GIF", "BMP"); nullptr for none.
    static const char* ImageFormat(std::span<const uint8_t> data);
    // No NUL, and at most one control byte in a hundred (tab, line breaks, form feed and
    // escape aside).
    static bool LooksLikeText(std::span<const uint8_t> data);
};

}  // namespace hl
