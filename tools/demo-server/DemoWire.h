#pragma once

// The byte layouts the demo server writes, as servers of the protocol send them: dates,
// folder entries, news records and the flattened file object of a download.

#include "DemoFileTree.h"
#include "DemoNews.h"

#include "engine/ByteOrder.h"
#include "engine/FieldList.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace demo::wire {

// Year 1904, no milliseconds, seconds since the start of 1904: the old servers' form, which
// every client reads.
hl::Bytes Date(std::time_t when);

// A field-200 record of a file listing: type, creator, size, four reserved bytes, then the
// name script and the 16-bit name length; `withModified` puts the modification time before
// the name (the extended listing).
hl::Bytes FolderEntry(const DemoFileTree::Entry& entry, bool withModified);

// A field-323 record of a news bundle listing.
hl::Bytes NewsItem(const DemoNews::Item& item);
// The field-321 data of a category's article list.
hl::Bytes ArticleList(const std::vector<DemoNews::Article>& articles);

// The 74-byte resume record with the data fork offset.
hl::Bytes ResumeRecord(uint32_t dataOffset);
// The data fork offset of a received resume record; 0 when it is too short.
uint32_t ResumeOffset(std::span<const uint8_t> record);

// A download's flattened object up to its data: the "FILP" header, the "INFO" fork and the
// "DATA" fork header announcing `dataLength`.
std::string ObjectHead(const DemoFileTree::File& file, uint32_t dataLength);

// The levels of the path field `id`: empty when there is none, nullopt when it is damaged.
std::optional<std::vector<std::string>> Levels(const hl::FieldList& fields, uint16_t id);

}  // namespace demo::wire
