/*
 * Turns folder transfer requests, actions and item headers into bytes and back, without any state.
 * The download request is the upload request plus one action word, and the resume action is a
 * plain action plus a sized record, so a change to the smaller piece changes both.
 */
#include "transfer/FolderTransferCodec.h"

#include "engine/Records.h"
#include "transfer/TransferCodec.h"

#include <algorithm>

namespace hl {

Bytes FolderTransferCodec::BuildUploadRequest(uint32_t ref)
{
    Bytes out = TransferCodec::BuildRequest(ref, 0);
    // The type word sits behind three 4-byte fields, at bytes 12 and 13, and is overwritten in
    // place.
    out[12] = uint8_t(kFolderTransferType >> 8);
    out[13] = uint8_t(kFolderTransferType & 0xFF);
    return out;
}

Bytes FolderTransferCodec::BuildDownloadRequest(uint32_t ref)
{
    Bytes out = BuildUploadRequest(ref);
    PutU16(out, kNextFile);
    return out;
}

Bytes FolderTransferCodec::BuildAction(uint16_t action)
{
    Bytes out;
    PutU16(out, action);
    return out;
}

Bytes FolderTransferCodec::BuildResumeAction(uint32_t dataOffset)
{
    Bytes out = BuildAction(kResumeFile);
    const Bytes record = EncodeResumeRecord(dataOffset, 0);
    PutU16(out, uint16_t(record.size()));
    PutBytes(out, record);
    return out;
}

std::optional<FolderTransferCodec::Item> FolderTransferCodec::ParseItem(
    std::span<const uint8_t> header)
{
    if (header.size() < 4) return std::nullopt;
    Item item;
    item.folder = GetU16(header, 0) == kFolderItem;
    const uint16_t count = GetU16(header, 2);
    size_t at = 4;
    for (uint16_t i = 0; i < count; ++i) {
        if (at + 3 > header.size()) return std::nullopt;
        const size_t length = header[at + 2];
        at += 3;
        // With 10 bytes in all, a first level of length 5 would end at 4 + 3 + 5 = 12 and is
        // refused. Bytes after the last level are ignored.
        if (at + length > header.size()) return std::nullopt;
        item.levels.emplace_back(AsText(header.subspan(at, length)));
        at += length;
    }
    if (item.levels.empty()) return std::nullopt;
    return item;
}

Bytes FolderTransferCodec::BuildItem(const Item& item)
{
    Bytes body;
    PutU16(body, item.folder ? kFolderItem : 0);
    PutU16(body, uint16_t(item.levels.size()));
    for (const std::string& level : item.levels) {
        PutU16(body, 0);
        // The length is a single byte, so a 300-byte name goes out as its first 255.
        const size_t length = std::min<size_t>(level.size(), 255);
        body.push_back(uint8_t(length));
        PutBytes(body, std::string_view(level).substr(0, length));
    }
    Bytes out;
    PutU16(out, uint16_t(body.size()));
    PutBytes(out, body);
    return out;
}

}  // namespace hl
