#include "engine/ReceiveBuffer.h"

#include "engine/HLProtocol.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace hl {

namespace {

// After a transaction larger than this the buffer is given back rather than kept.
constexpr size_t kKeptBufferCapacity = 1024 * 1024;
// What one read asks the socket for: a burst of chat lines or a long list comes in a few reads
// instead of two per transaction.
constexpr size_t kReadChunk = 256 * 1024;

}  // namespace

void ReceiveBuffer::Reset()
{
    if (m_buffer.capacity() > kKeptBufferCapacity) Bytes().swap(m_buffer);
    m_start = 0;
    m_end = 0;
    m_need = kReceiveHeaderSize;
    m_current = 0;
}

bool ReceiveBuffer::MakeRoom()
{
    const size_t held = m_end - m_start;
    if (m_start > 0 && (held == 0 || m_buffer.size() - m_end < kReadChunk / 2 ||
                        m_start + m_need > m_buffer.size())) {
        // What is held moves to the front.
        if (held > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_start, held);
        m_start = 0;
        m_end = held;
        // A large transaction's room is given back once it has gone.
        if (held == 0 && m_buffer.capacity() > kKeptBufferCapacity) Bytes().swap(m_buffer);
    }
    const size_t wanted = std::max(m_start + m_need, m_end + kReadChunk);
    if (m_buffer.size() >= wanted) return true;
    try {
        m_buffer.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::span<uint8_t> ReceiveBuffer::Space()
{
    return {m_buffer.data() + m_end, m_buffer.size() - m_end};
}

TransactionCutter::Cut ReceiveBuffer::Next()
{
    const std::span<const uint8_t> held(m_buffer.data() + m_start, m_end - m_start);
    const TransactionCutter::Cut cut = TransactionCutter::First(held);
    switch (cut.kind) {
        case TransactionCutter::Cut::Kind::Oversized:
            m_current = kReceiveHeaderSize;  // the alert reads the header
            break;
        case TransactionCutter::Cut::Kind::NeedMore:
            m_need = cut.size;
            m_current = held.size();
            if (held.empty()) m_start = m_end = 0;
            break;
        case TransactionCutter::Cut::Kind::Whole:
            m_current = cut.size;
            break;
    }
    return cut;
}

}  // namespace hl
