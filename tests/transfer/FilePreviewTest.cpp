// What a preview shows, from the bytes: a picture by its signature, text by having no NUL and
// hardly a control byte, decoded from the server's encoding with its line breaks made line
// feeds; and the data fork taken out of a whole flattened file when the server ignored the
// preview option.

#include "transfer/FilePreview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hl::FilePreview;
using Kind = FilePreview::Kind;

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Puts the number in big-endian order, so 13 becomes 00 00 00 0D, which is the order the fork
// sizes below are written in.
std::string U32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A BMP's first 26 bytes: "BM", sizes, and an information header of `header` bytes.
std::string Bmp(uint32_t header)
{
    // The size of the information header is little-endian and starts at offset 14, after "BM" and
    // twelve filler bytes. Only its low byte comes from the argument, so a header of up to 255
    // bytes can be given.
    std::string b = "BM" + std::string(12, '\x01');
    b += char(header);
    b += std::string(3, '\0');
    return b + std::string(16, '\x02');
}

TEST(FilePreview, TellsTextPicturesAndTheRestByTheirBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* type;
        int32_t encoding;  // the stored "encoding": 0 UTF-8, else a conversion + 1
        Kind kind;
        std::string text;
        const char* format;
    };
    // The length is given because the third byte is NUL; built from the bare literal, the string
    // would end after two bytes and the NUL would never reach the test.
    const std::string binary("\x01\x02\x00\x7F\x10 data", 10);
    // Encoding 11 stands for conversion 10, as the stored value is one more, and turns 8E into the
    // UTF-8 pair C3 A9. The last case has no NUL at all: five control bytes among 55 are enough to
    // make it no text.
    const Case cases[] = {
        {"plain text with old line breaks", "one\rtwo\r\nthree\n", "TEXT", 0, Kind::Text,
         "one\ntwo\nthree\n", ""},
        {"an empty file is empty text", "", "TEXT", 0, Kind::Text, "", ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBFh\xC3\xA9", "TEXT", 0, Kind::Text, "h\xC3\xA9", ""},
        {"Mac Roman in the server's encoding", "caf\x8E", "TEXT", 11, Kind::Text, "caf\xC3\xA9",
         ""},
        {"a text whatever its name or type", "just words", "????", 0, Kind::Text, "just words", ""},
        {"JPEG", "\xFF\xD8\xFF\xE0 rest", "JPEG", 0, Kind::Image, "", "JPEG"},
        {"PNG whose type code says nothing", std::string("\x89PNG\r\n\x1A\n", 8) + "IHDR", "TEXT",
         0, Kind::Image, "", "PNG"},
        {"GIF", "GIF89a....", "GIFf", 0, Kind::Image, "", "GIF"},
        {"BMP", Bmp(40), "BMP ", 0, Kind::Image, "", "BMP"},
        {"\"BM\" beginning a text is text", "BMX cars are fast cars, it says here", "TEXT", 0,
         Kind::Text, "BMX cars are fast cars, it says here", ""},
        {"binary marked as text (as mobius marks everything)", binary, "TEXT", 0, Kind::Other, "",
         ""},
        {"an image type whose bytes are no image", "not a picture", "JPEG", 0, Kind::Other, "", ""},
        {"many control bytes", std::string(50, 'a') + std::string(5, '\x02'), "TEXT", 0,
         Kind::Other, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = FilePreview::Read(Bytes(c.bytes), c.type, c.encoding);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.text, c.text);
        EXPECT_EQ(content.imageFormat, c.format);
        // A picture must come back byte for byte, its signature included; for the other kinds the
        // bytes are left unchecked.
        if (c.kind == Kind::Image) {
            EXPECT_EQ(content.bytes, Bytes(c.bytes));
        }
    }
}

TEST(FilePreview, TakesTheDataForkOutOfAWholeFlattenedFileOnly)
{
    const std::string data = "the data fork";
    const std::string info = std::string(74, 'i') + "name";
    // A 24-byte head, whose last two bytes at offset 22 count the forks, then three forks, each
    // with a 16-byte header ending in its size. INFO holds 78 bytes, DATA 13 and MACR 3, so the
    // whole is 166 bytes long.
    const std::string flattened =
        "FILP" + std::string("\0\1", 2) + std::string(16, '\0') + std::string("\0\3", 2) +  //
        "INFO" + std::string(8, '\0') + U32(uint32_t(info.size())) + info +                 //
        "DATA" + std::string(8, '\0') + U32(uint32_t(data.size())) + data +                 //
        "MACR" + std::string(8, '\0') + U32(3) + "rsr";
    struct Case {
        const char* what;
        std::string fetched;
        std::optional<uint64_t> fileSize;
        std::string data;
    };
    // The file size settles what the bytes alone cannot: with 13 the 166 bytes fetched are a
    // wrapping to take off, with 166 they are the file itself. A cut at 60 ends inside the INFO
    // fork, which runs from 40 to 118, and a count of 4 leaves one fork missing, so both come back
    // untouched.
    const Case cases[] = {
        {"the server ignored the option", flattened, data.size(), data},
        {"... and sent no file size", flattened, std::nullopt, data},
        {"the bare data fork", data, data.size(), data},
        {"a file that is itself a flattened file, sent bare", flattened, flattened.size(),
         flattened},
        {"cut short: no flattened file, kept as it came", flattened.substr(0, 60), std::nullopt,
         flattened.substr(0, 60)},
        {"more forks announced than come",
         flattened.substr(0, 22) + std::string("\0\4", 2) + flattened.substr(24), std::nullopt,
         flattened.substr(0, 22) + std::string("\0\4", 2) + flattened.substr(24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FilePreview::DataOf(Bytes(c.fetched), c.fileSize), Bytes(c.data));
    }
}

}  // namespace
