#pragma once

// The bytes of a folder transfer (210, 213) on its transfer connection: the "HTXF" request
// with type 1, the per-item header (a type word and a file path), and the client's action
// words. Pure functions over bytes. All integers are big-endian.
//
// WARNING: these layouts are what servers read and send; never change a size or a value.

#include "engine/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hl {

class FolderTransferCodec {
public:
    // What the receiving side answers to an item header.
    static constexpr uint16_t kSendFile = 1;
    static constexpr uint16_t kResumeFile = 2;
    static constexpr uint16_t kNextFile = 3;  // also: skip this item
    static constexpr uint16_t kFolderTransferType = 1;
    // An item header's type word for a folder; anything else names a file.
    static constexpr uint16_t kFolderItem = 1;
    // A header longer than this is no header: a path of 255-byte names, 64 levels deep.
    static constexpr size_t kMaxHeaderSize = 2 + 2 + 64 * (3 + 255);

    struct Item {
        bool folder = false;
        std::vector<std::string> levels;  // wire bytes, the item's own name last
    };

    // "HTXF", ref, length 0, type 1, zero, then the first "next file" action: what a folder
    // download sends first.
    static Bytes BuildDownloadRequest(uint32_t ref);
    // "HTXF", ref, length 0, type 1, zero: what a folder upload sends first; the server then
    // asks for each item with "next file".
    static Bytes BuildUploadRequest(uint32_t ref);
    static Bytes BuildAction(uint16_t action);
    // The resume action with its 74-byte record for the data fork offset.
    static Bytes BuildResumeAction(uint32_t dataOffset);
    // The header data (after its 2-byte size): the type word, then the level count and the
    // levels (2 zero bytes, a length byte, the name). nullopt when it is cut short or names
    // no level.
    static std::optional<Item> ParseItem(std::span<const uint8_t> header);
    // The same layout, as an upload sends it (size word first).
    static Bytes BuildItem(const Item& item);
};

}  // namespace hl
