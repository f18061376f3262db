#pragma once

#include "engine/TransactionHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace hl {

// Tells where the first transaction of the bytes the receive loop has gathered ends, so that
// the loop can read the socket in large chunks and cut whole transactions out of them. A
// transaction is the 22 bytes of its header and field count, then the header's total size
// less the field count (a total of 0 or 1 is taken as it stands). Pure: no sockets, no state.
class TransactionCutter {
public:
    struct Cut {
        enum class Kind {
            NeedMore,   // not all there yet: `size` bytes are needed for the next step
            Whole,      // the first `size` bytes are one whole transaction
            Oversized,  // the header announces a body over kMaxTransactionBody
        };
        Kind kind = Kind::NeedMore;
        size_t size = 0;
        TransactionHeader header;  // Whole and Oversized only
    };

    static Cut First(std::span<const uint8_t> bytes);
};

}  // namespace hl
