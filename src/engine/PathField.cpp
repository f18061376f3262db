#include "engine/PathField.h"

namespace hl {

namespace {

bool Fail(CodecError* error, CodecError why)
{
    if (error) *error = why;
    return false;
}

}  // namespace

std::string ShownFilePath(std::string_view path)
{
    std::string shown;
    for (std::string_view level : SplitPath(path, kFilePathSeparator)) {
        shown += '/';
        shown += level;
    }
    return shown.empty() ? std::string("/") : shown;
}

std::vector<std::string_view> SplitPath(std::string_view path, char separator)
{
    std::vector<std::string_view> levels;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(separator, start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) levels.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return levels;
}

std::optional<Bytes> EncodePathLevels(std::span<const std::string_view> levels, CodecError* error)
{
    if (error) *error = CodecError::None;
    size_t length = 2;
    for (std::string_view level : levels) {
        if (level.size() > kMaxPathComponent) {
            Fail(error, CodecError::PathComponentTooLong);
            return std::nullopt;
        }
        length += 3 + level.size();
    }
    if (length > kMaxFieldData) {
        Fail(error, CodecError::FieldTooLong);
        return std::nullopt;
    }
    Bytes data;
    data.reserve(length);
    PutU16(data, uint16_t(levels.size()));
    for (std::string_view level : levels) {
        PutU16(data, 0);
        data.push_back(uint8_t(level.size()));
        PutBytes(data, level);
    }
    return data;
}

std::optional<Bytes> EncodePathData(std::string_view path, char separator, bool folderOnly,
                                    CodecError* error)
{
    // Only the text after the last separator counts as the item: "a\b\" stays a, b even when
    // folder-only, exactly as a server expects from this form.
    if (folderOnly) {
        const size_t last = path.rfind(separator);
        path = last == std::string_view::npos ? std::string_view() : path.substr(0, last);
    }
    const std::vector<std::string_view> levels = SplitPath(path, separator);
    return EncodePathLevels(levels, error);
}

std::optional<Bytes> EncodePathField(uint16_t fieldId, std::string_view path, char separator,
                                     bool folderOnly, CodecError* error)
{
    std::optional<Bytes> data = EncodePathData(path, separator, folderOnly, error);
    if (!data) return std::nullopt;
    Bytes field;
    field.reserve(4 + data->size());
    PutU16(field, fieldId);
    PutU16(field, uint16_t(data->size()));
    PutBytes(field, *data);
    return field;
}

std::optional<Bytes> path_to_hldir(std::string_view path, bool folderOnly, uint16_t fieldId,
                                   CodecError* error)
{
    return EncodePathField(fieldId, path, kFilePathSeparator, folderOnly, error);
}

std::optional<Bytes> news_path_to_hldir(std::string_view path, bool folderOnly, CodecError* error)
{
    return EncodePathField(FIELD_NEWS_PATH, path, kNewsPathSeparator, folderOnly, error);
}

std::optional<std::vector<std::string>> DecodePathData(std::span<const uint8_t> data)
{
    if (data.size() < 2) return std::nullopt;
    const size_t count = GetU16(data, 0);
    std::vector<std::string> levels;
    size_t at = 2;
    for (size_t i = 0; i < count; ++i) {
        if (data.size() - at < 3) return std::nullopt;
        const size_t length = data[at + 2];
        at += 3;
        if (data.size() - at < length) return std::nullopt;
        levels.emplace_back(AsText(data.subspan(at, length)));
        at += length;
    }
    return levels;
}

std::string_view dirchar_basename(std::string_view path)
{
    for (size_t i = path.size(); i > 1; --i) {
        if (path[i - 1] == kFilePathSeparator) return path.substr(i);
    }
    return path;
}

}  // namespace hl
