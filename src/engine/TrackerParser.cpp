#include "engine/TrackerParser.h"

#include <algorithm>
#include <cstdio>

namespace hl {

namespace {

uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

}  // namespace

std::vector<uint8_t> TrackerParser::Request()
{
    return {'H', 'T', 'R', 'K', uint8_t(kVersion >> 8), uint8_t(kVersion)};
}

bool TrackerParser::Fail(std::string why)
{
    m_state = State::Failed;
    m_error = std::move(why);
    m_pending.clear();
    m_offset = 0;
    return false;
}

bool TrackerParser::CutOff(std::string why)
{
    m_state = State::Done;
    m_note = std::move(why);
    m_pending.clear();
    m_offset = 0;
    return false;
}

TrackerParser::State TrackerParser::Feed(std::span<const uint8_t> bytes,
                                         std::vector<TrackerServer>* out)
{
    if (m_state == State::Done || m_state == State::Failed) return m_state;
    // Drop what was consumed before adding more, so the buffer never holds more than one
    // unfinished record besides the new bytes.
    if (m_offset > 0) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_offset));
        m_offset = 0;
    }
    // Past the bound only what is left of it is read, so the records it completes still count.
    const uint64_t room = kMaxBytes - m_bytes;
    const bool tooMuch = bytes.size() > room;
    if (tooMuch) bytes = bytes.first(size_t(room));
    m_bytes += bytes.size();
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (m_state == State::Greeting || m_state == State::Listing) {
        if (!Step(out)) break;
    }
    if (tooMuch && m_state == State::Listing) {
        CutOff("The tracker sent more than " + std::to_string(kMaxBytes / 1000000) +
               " MB; the rest was not read.");
    }
    return m_state;
}

bool TrackerParser::Step(std::vector<TrackerServer>* out)
{
    const size_t left = m_pending.size() - m_offset;
    const uint8_t* p = m_pending.data() + m_offset;
    if (m_state == State::Greeting) {
        if (left < kGreetingSize) return false;
        if (!std::equal(p, p + 4, "HTRK")) return Fail("This is not a tracker.");
        m_offset += kGreetingSize;
        m_state = State::Listing;
        return true;
    }
    if (left == 0) return false;
    if (p[0] == 0) {  // a batch header
        if (left < kBatchHeaderSize) return false;
        if (U16(p) != 1) return Fail("The tracker sent something other than a server list.");
        m_announced = std::max<uint32_t>(m_announced, U16(p + 4));
        m_batchLeft = U16(p + 4);
        m_sawHeader = true;
        m_offset += kBatchHeaderSize;
        return true;
    }
    if (!m_sawHeader) return Fail("The tracker's list has no header.");
    // Whether a header counts its batch or the whole list, no more records follow it.
    if (m_batchLeft == 0) {
        return CutOff("The tracker sent more servers than the " + std::to_string(m_announced) +
                      " it announced; the rest were not read.");
    }
    if (m_received >= kMaxServers) {
        return CutOff("The tracker sent more than " + std::to_string(kMaxServers) +
                      " servers; the rest were not read.");
    }
    if (left < kRecordFixedSize + 1) return false;
    const size_t nameLength = p[kRecordFixedSize];
    const size_t descriptionAt = kRecordFixedSize + 1 + nameLength;
    if (left < descriptionAt + 1) return false;
    const size_t descriptionLength = p[descriptionAt];
    const size_t size = descriptionAt + 1 + descriptionLength;
    if (left < size) return false;

    TrackerServer server;
    char address[16];
    std::snprintf(address, sizeof address, "%u.%u.%u.%u", p[0], p[1], p[2], p[3]);
    server.address = address;
    server.port = U16(p + 4);
    server.users = U16(p + 6);
    server.name.assign(reinterpret_cast<const char*>(p + kRecordFixedSize + 1), nameLength);
    server.description.assign(reinterpret_cast<const char*>(p + descriptionAt + 1),
                              descriptionLength);
    out->push_back(std::move(server));
    m_offset += size;
    ++m_received;
    --m_batchLeft;
    return true;
}

bool TrackerParser::Complete() const
{
    return m_state == State::Listing && m_sawHeader && m_received >= m_announced && Pending() == 0;
}

TrackerParser::State TrackerParser::Finish()
{
    if (m_state == State::Done || m_state == State::Failed) return m_state;
    if (m_state == State::Greeting) {
        Fail("The tracker closed the connection without answering.");
    } else if (!m_sawHeader) {
        Fail("The tracker closed the connection before its list.");
    } else if (m_received < m_announced) {
        Fail("The tracker announced " + std::to_string(m_announced) + " servers and sent " +
             std::to_string(m_received) + ".");
    } else {
        m_state = State::Done;
    }
    return m_state;
}

}  // namespace hl
