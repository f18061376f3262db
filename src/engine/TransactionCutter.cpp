#include "engine/TransactionCutter.h"

#include "engine/HLProtocol.h"

namespace hl {

TransactionCutter::Cut TransactionCutter::First(std::span<const uint8_t> bytes)
{
    Cut cut;
    if (bytes.size() < kReceiveHeaderSize) {
        cut.size = kReceiveHeaderSize;
        return cut;
    }
    // Cannot fail: the 22 bytes are there.
    cut.header = *TransactionHeader::Parse(bytes);
    const uint32_t body = cut.header.BytesAfterFieldCount();
    // A hostile or broken server must not make the program hold whatever it announces.
    if (body > kMaxTransactionBody) {
        cut.kind = Cut::Kind::Oversized;
        return cut;
    }
    cut.size = kReceiveHeaderSize + size_t(body);
    cut.kind = bytes.size() >= cut.size ? Cut::Kind::Whole : Cut::Kind::NeedMore;
    return cut;
}

}  // namespace hl
