#pragma once

// Reads a tracker's answer as it arrives, in pieces of any size: "HTRK" and a version, then
// batches, each an 8-byte header (type 1, the batch's data size, the number of servers listed,
// the same number again) and the server records:
//
//   address (4)  port (2)  users (2)  reserved (2)  name length (1) name  description length (1)
//   description
//
// A header may come between any two records; the first byte of a record is an address byte
// and never 0, the first byte of a header always is. Nothing here trusts a count or a
// length: a record is taken only when all of its bytes are there. A tracker that sends more
// records after a header than the header counted, more than 65,535 servers in all, or more
// bytes than so many servers take, is cut off there: the list ends (Done) with what came
// and a note that says why.
//
// WARNING: this layout is what trackers send; never change a size or an offset.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hl {

struct TrackerServer {
    std::string address;  // dotted IPv4
    uint16_t port = 0;
    uint16_t users = 0;
    std::string name;         // raw wire bytes
    std::string description;  // raw wire bytes
};

class TrackerParser {
public:
    enum class State { Greeting, Listing, Done, Failed };

    static constexpr uint32_t kMagic = 0x4854524B;  // "HTRK"
    static constexpr uint16_t kVersion = 1;
    static constexpr size_t kGreetingSize = 6;
    static constexpr size_t kBatchHeaderSize = 8;
    static constexpr size_t kRecordFixedSize = 10;
    // The most servers a list is taken with, and the most bytes read for one (as many
    // servers of the longest kind and a header in front of each).
    static constexpr uint32_t kMaxServers = 65535;
    static constexpr uint64_t kMaxBytes =
        uint64_t(kMaxServers) * (kRecordFixedSize + 2 + 255 + 255 + kBatchHeaderSize);

    // What a client sends: "HTRK" and the version.
    static std::vector<uint8_t> Request();

    // Takes the next bytes; the servers they complete are appended to *out. Returns the state
    // after them. Once Done or Failed, later bytes are ignored. The list ends only with the
    // connection (Finish), since trackers differ on whether a header counts its batch or the
    // whole list; Complete says when every announced server is there.
    State Feed(std::span<const uint8_t> bytes, std::vector<TrackerServer>* out);

    State CurrentState() const { return m_state; }
    // The number of servers the tracker announced (the largest count of its headers so far),
    // and how many records have been read.
    uint32_t Announced() const { return m_announced; }
    uint32_t Received() const { return m_received; }
    // Why it failed, in words for the user.
    const std::string& Error() const { return m_error; }
    // Why the list was cut off before the tracker was done (Done all the same); empty when
    // it was not.
    const std::string& Note() const { return m_note; }
    // Bytes of an incomplete record or header still waiting for the rest.
    size_t Pending() const { return m_pending.size() - m_offset; }

    // Every announced server has come and nothing is half read: a tracker that keeps the
    // connection open after this has nothing more to say.
    bool Complete() const;

    // When the connection ends: Done when every announced server came, otherwise Failed with
    // the reason (the servers read so far stay valid).
    State Finish();

private:
    bool Fail(std::string why);
    // Ends the list here with what came: the rest is a lie or too much.
    bool CutOff(std::string why);
    // Reads one header or one record from the pending bytes; false when more are needed.
    bool Step(std::vector<TrackerServer>* out);

    State m_state = State::Greeting;
    std::vector<uint8_t> m_pending;
    size_t m_offset = 0;  // bytes of m_pending already consumed
    uint32_t m_announced = 0;
    uint32_t m_received = 0;
    uint32_t m_batchLeft = 0;  // records the last header still counts
    uint64_t m_bytes = 0;      // taken in so far
    bool m_sawHeader = false;
    std::string m_error;
    std::string m_note;
};

}  // namespace hl
