#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hl {

// The four-character type code an upload announces for a local file. A name with a full stop
// is judged by its extension (the text after the last full stop, any case); a name without
// one by the file's MIME type: the "user.mime_type" extended attribute when the file has it,
// else what libmagic reads from the content.
class FileTypeCode {
public:
    static constexpr const char* kMimeAttribute = "user.mime_type";

    // The code for `fileName`'s extension, "BINA" for an unknown or empty one; nullopt when
    // the name has no full stop at all.
    static std::optional<uint32_t> ForName(std::string_view fileName);
    // Supertype "text" gives "TEXT", "audio/x-mpeg" and "audio/mpeg" give "MP3 ", anything
    // else (the empty text included) "BINA". Parameters (";...") and case are ignored.
    static uint32_t ForMimeType(std::string_view mimeType);
    // The attribute's value, else libmagic's guess; empty when neither gives one.
    static std::string MimeTypeOf(const std::filesystem::path& file);
    // The whole rule for the file at `file`.
    static uint32_t ForFile(const std::filesystem::path& file);
};

}  // namespace hl
