// What a transfer connection brings from a server: a flattened file object (its header, the
// "INFO" fork and the next fork header) and a folder download's item headers. Neither may read
// past what it was given; a download's plan never reads more than the fork holds nor loses or
// doubles a byte; an item header that parses builds back to the same bytes; and no level of an
// item's path, made local, can leave the download folder.
//
// Input: one byte picks the encoding menu entry, then the held bytes, field 108 and field 207
// (4 bytes each, 0 for "not sent"), then the connection's bytes.
#include "engine/ByteOrder.h"
#include "store/TextUtils.h"
#include "transfer/DownloadPlan.h"
#include "transfer/FolderTransferCodec.h"
#include "transfer/LocalFolderTree.h"
#include "transfer/TransferCodec.h"

#include <cstdlib>
#include <span>

namespace {

// Read here by hand, not through the codec.
uint32_t Word(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

uint16_t Half(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}

void CheckObject(std::span<const uint8_t> stream, uint32_t held, uint32_t transferSize,
                 uint32_t fileSize)
{
    using hl::TransferCodec;
    if (stream.size() < TransferCodec::kObjectStartSize) return;
    const auto start =
        TransferCodec::ParseObjectStart(stream.first(TransferCodec::kObjectStartSize));
    if (start.magic != Word(stream, 0) || start.version != Half(stream, 4) ||
        start.forkCount != Half(stream, 22) || start.first.type != Word(stream, 24) ||
        start.first.compression != Word(stream, 28) || start.first.length != Word(stream, 36)) {
        abort();
    }
    const uint64_t dataAt = TransferCodec::kObjectStartSize + uint64_t(start.first.length);
    if (dataAt + TransferCodec::kForkHeaderSize > stream.size()) return;
    const auto data = TransferCodec::ParseForkHeader(
        stream.subspan(size_t(dataAt), TransferCodec::kForkHeaderSize));
    if (data.type != Word(stream, size_t(dataAt)) ||
        data.length != Word(stream, size_t(dataAt) + 12))
        abort();

    hl::DownloadPlan::Facts facts;
    facts.forkLength = data.length;
    facts.held = held;
    facts.consumed = dataAt + TransferCodec::kForkHeaderSize;
    facts.transferSize = transferSize;
    if (fileSize != 0) facts.fileSize = fileSize;
    // A single download and a folder item: never more than the fork, written where it belongs.
    for (const bool folderItem : {false, true}) {
        facts.folderItem = folderItem;
        const hl::DownloadPlan plan = hl::DownloadPlan::For(facts);
        if (plan.toRead > facts.forkLength) abort();
        if (plan.fullSize != plan.writeAt + plan.toRead) abort();
        if (plan.fromStart != (plan.writeAt == 0 && facts.held > 0)) abort();
        if (plan.fromStart && (!folderItem || plan.toRead != facts.forkLength)) abort();
        if (!plan.fromStart && plan.writeAt != facts.held) abort();
    }
}

void CheckLevel(const std::string& level)
{
    if (level.empty() || level == "." || level == "..") abort();
    if (level.find('/') != std::string::npos || level.find('\0') != std::string::npos) abort();
}

void CheckItem(std::span<const uint8_t> header, int32_t encoding)
{
    using hl::FolderTransferCodec;
    const auto item = FolderTransferCodec::ParseItem(header);
    if (!item) return;
    if (item->levels.empty() || item->folder != (Half(header, 0) == 1)) abort();
    for (const std::string& level : item->levels)
        if (level.size() > 255) abort();

    const hl::Bytes built = FolderTransferCodec::BuildItem(*item);
    if (built.size() < 2 || Half(built, 0) != built.size() - 2) abort();
    const auto again = FolderTransferCodec::ParseItem(std::span<const uint8_t>(built).subspan(2));
    if (!again || again->folder != item->folder || again->levels != item->levels) abort();

    for (const std::string& level : hl::LocalFolderTree::SafeLevels(item->levels, encoding))
        CheckLevel(level);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 13) return 0;
    const std::span<const uint8_t> input(data, size);
    const auto menu = TextUtils::EncodingMenu();
    const int32_t encoding = menu.empty() ? 0 : menu[input[0] % menu.size()].value;
    const std::span<const uint8_t> stream = input.subspan(13);
    CheckObject(stream, Word(input, 1), Word(input, 5), Word(input, 9));
    // An item header is at most kMaxHeaderSize bytes after its size word.
    if (stream.size() >= 2) {
        const size_t length = std::min<size_t>(Half(stream, 0), stream.size() - 2);
        if (length <= hl::FolderTransferCodec::kMaxHeaderSize)
            CheckItem(stream.subspan(2, length), encoding);
    }
    return 0;
}
