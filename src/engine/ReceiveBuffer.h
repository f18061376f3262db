#pragma once

#include "engine/ByteOrder.h"
#include "engine/TransactionCutter.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace hl {

// The receive thread's bytes: the socket is read in chunks into one buffer, whole transactions
// are cut out of it in turn, and what is held of the next one moves to the front, so the buffer
// never grows past one transaction and a chunk. Only the receive thread touches it.
class ReceiveBuffer {
public:
    ReceiveBuffer() { Reset(); }

    // Empty again, for a new connection; a large buffer is given back.
    void Reset();
    // Room for the next read: at least what the first transaction held needs in all, and a
    // chunk's worth of space after what is held. False when that cannot be had.
    bool MakeRoom();
    // Where the next read goes, and how much it brought.
    std::span<uint8_t> Space();
    void Received(size_t count) { m_end += count; }
    // The first transaction held: Whole (then Current() is it, until Consume), NeedMore, or
    // Oversized (Current() is its header then).
    TransactionCutter::Cut Next();
    std::span<const uint8_t> Current() const { return {m_buffer.data() + m_start, m_current}; }
    void Consume() { m_start += m_current; }
    // A transaction is on its way in (part of one is held, or one is being handled).
    bool Busy() const { return m_current != 0; }

private:
    Bytes m_buffer;
    // Bytes m_start..m_end are not handled yet. m_current: the length of the transaction being
    // handled, else how much of the next one is held.
    size_t m_start = 0;
    size_t m_end = 0;
    size_t m_need = 0;  // bytes the first transaction held needs in all
    size_t m_current = 0;
};

}  // namespace hl
