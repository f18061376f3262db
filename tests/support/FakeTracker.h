#pragma once

// A tracker on loopback that serves one scripted answer to every client, on a thread of its
// own. Written from the tracker's wire layout, not from the program's reader.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kit {
class NetEndpoint;
class NetListener;
}  // namespace kit

namespace kobtest {

struct FakeTrackerServer {
    uint8_t address[4] = {10, 0, 0, 1};
    uint16_t port = 5500;
    uint16_t users = 0;
    std::string name;
    std::string description;
};

class FakeTracker {
public:
    enum class Quirk {
        None,
        NeverAnswers,        // accepts and then says nothing
        NeverCloses,         // sends the whole list and keeps the connection open
        CountTooLarge,       // announces more servers than it sends, then closes
        NameRunsPastTheEnd,  // the last record's name length points past what is sent
        NotATracker,         // answers with bytes that are not "HTRK"
        EndlessRecords,      // one header for the servers, then records without end
        EndlessBatches,      // a header and its batch, again and again without end
        Trickles,            // the list a byte at a time, never silent for long, never done
    };

    struct Script {
        std::vector<FakeTrackerServer> servers;
        size_t batchSize = 50;  // a batch header in front of every this many records
        Quirk quirk = Quirk::None;
        // Trickles: the pause between two bytes.
        std::chrono::milliseconds trickle{50};
    };

    explicit FakeTracker(Script script);
    ~FakeTracker();
    FakeTracker(const FakeTracker&) = delete;
    FakeTracker& operator=(const FakeTracker&) = delete;

    // Listens on a free loopback port (or `port`) and serves clients until destroyed.
    bool Start(uint16_t port = 0);
    uint16_t Port() const;
    // What the last client sent before the answer.
    std::vector<uint8_t> LastRequest() const;

    // The whole answer of a well-behaved tracker for these servers.
    static std::vector<uint8_t> Answer(const std::vector<FakeTrackerServer>& servers,
                                       size_t batchSize, uint16_t announced);
    // A list of `count` servers with names and descriptions that tell them apart.
    static std::vector<FakeTrackerServer> Servers(size_t count);

private:
    void Serve();
    void SendWithoutEnd(kit::NetEndpoint& client);

    Script m_script;
    std::unique_ptr<kit::NetListener> m_listener;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<uint8_t> m_lastRequest;
};

}  // namespace kobtest
