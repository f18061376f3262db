#pragma once

// Remote paths on the wire. Inside the program a file path is "a\b\c" (root: "" or "\") and a
// news path "a/b/c". On the wire a path is one field: a 16-bit level count, then per level two
// zero bytes, a one-byte length and the name bytes, which go out as given (no conversion).
// Empty levels (leading, doubled or trailing separators) are left out. A level longer than
// 255 bytes cannot be written and is refused rather than cut.

#include "engine/ByteOrder.h"
#include "engine/CodecError.h"
#include "engine/HLProtocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

// The non-empty levels of a path, as views into it.
std::vector<std::string_view> SplitPath(std::string_view path, char separator);

// A file path as the program shows it to the user: "/" before each level ("/a/b/c"), "/" for
// the root. A name that holds "/" itself is shown as it is.
std::string ShownFilePath(std::string_view path);

// Path field data (count and levels, no field header) from levels given one by one.
std::optional<Bytes> EncodePathLevels(std::span<const std::string_view> levels,
                                      CodecError* error = nullptr);

// Path field data from a path string. With folderOnly the text after the last separator is
// left out, which names the folder that holds the item ("a\b\c" gives a, b; "c" gives none).
std::optional<Bytes> EncodePathData(std::string_view path, char separator, bool folderOnly,
                                    CodecError* error = nullptr);

// A complete path field, header included: id, data length, data.
std::optional<Bytes> EncodePathField(uint16_t fieldId, std::string_view path, char separator,
                                     bool folderOnly, CodecError* error = nullptr);

// A file path field (id 202 unless given, e.g. 212 for a move's destination).
std::optional<Bytes> path_to_hldir(std::string_view path, bool folderOnly,
                                   uint16_t fieldId = FIELD_FILE_PATH, CodecError* error = nullptr);

// A news path field: separator "/", id 325.
std::optional<Bytes> news_path_to_hldir(std::string_view path, bool folderOnly = false,
                                        CodecError* error = nullptr);

// The levels of received path field data; nullopt when the data is damaged (a level or the
// count runs past the end).
std::optional<std::vector<std::string>> DecodePathData(std::span<const uint8_t> data);

// The last level of a file path: the text after the last backslash found scanning from the end
// back to the second character; the whole string when there is none.
std::string_view dirchar_basename(std::string_view path);

}  // namespace hl
