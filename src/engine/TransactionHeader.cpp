#include "engine/TransactionHeader.h"

#include "engine/HLProtocol.h"

namespace hl {

std::optional<TransactionHeader> TransactionHeader::Parse(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kHeaderSize) return std::nullopt;
    TransactionHeader h;
    h.typeWord = GetU32(bytes, 0);
    h.id = GetU32(bytes, 4);
    h.errorCode = GetU32(bytes, 8);
    h.totalSize = GetU32(bytes, 12);
    h.dataSize = GetU32(bytes, 16);
    return h;
}

void TransactionHeader::AppendTo(Bytes& out) const
{
    PutU32(out, typeWord);
    PutU32(out, id);
    PutU32(out, errorCode);
    PutU32(out, totalSize);
    PutU32(out, dataSize);
}

uint16_t FieldCountOf(std::span<const uint8_t> transaction)
{
    if (transaction.size() < kReceiveHeaderSize) return 0;
    return GetU16(transaction, kHeaderSize);
}

std::span<const uint8_t> FieldBytesOf(std::span<const uint8_t> transaction)
{
    if (transaction.size() <= kReceiveHeaderSize) return {};
    return transaction.subspan(kReceiveHeaderSize);
}

}  // namespace hl
