// Cutting a received stream into transactions must never read past what it was given, never
// cut a transaction of no bytes (the receive loop would spin), and never let a body over the
// limit through.
#include "engine/HLProtocol.h"
#include "engine/TransactionCutter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> rest(data, size);
    for (;;) {
        const hl::TransactionCutter::Cut cut = hl::TransactionCutter::First(rest);
        using Kind = hl::TransactionCutter::Cut::Kind;
        if (cut.kind == Kind::Oversized) {
            if (cut.header.BytesAfterFieldCount() <= hl::kMaxTransactionBody) abort();
            return 0;
        }
        if (cut.kind == Kind::NeedMore) {
            if (cut.size <= rest.size() && rest.size() >= hl::kReceiveHeaderSize) abort();
            return 0;
        }
        if (cut.size < hl::kReceiveHeaderSize || cut.size > rest.size()) abort();
        if (cut.size > hl::kReceiveHeaderSize + hl::kMaxTransactionBody) abort();
        rest = rest.subspan(cut.size);
    }
}
