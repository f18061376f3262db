#pragma once

#include "DemoFileTree.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace kit {
class NetEndpoint;
}

namespace demo {

// The transfer port's side of downloads and uploads. A granted request leaves a pending
// transfer under a reference number; the client then connects to the transfer port, names
// the number in its "HTXF" request, and Serve sends the file as a flattened object or takes
// the object the client sends and stores its data in the file tree.
class DemoTransfers {
public:
    using Levels = DemoFileTree::Levels;

    // How long a granted transfer waits for its connection, and how many may wait at once.
    static constexpr std::chrono::minutes kPendingLimit{10};
    static constexpr size_t kMaxPending = 64;

    explicit DemoTransfers(DemoFileTree& files);

    struct Grant {
        uint32_t ref = 0;
        uint32_t transferSize = 0;  // the whole object a download sends
    };
    // A download of `file` from byte `offset` of its data on.
    Grant OfferDownload(DemoFileTree::File file, uint32_t offset);
    // An upload into `folder` whose data is appended at `offset`.
    uint32_t OfferUpload(Levels folder, std::string name, uint64_t offset);

    // Runs one connection of the transfer port to its end; the caller closes it.
    void Serve(kit::NetEndpoint& peer);

private:
    struct Pending {
        bool download = true;
        DemoFileTree::File file;  // download: what to send; upload: its name
        Levels folder;            // upload only
        uint64_t offset = 0;
        std::chrono::steady_clock::time_point offered;
    };

    uint32_t Add(Pending pending);
    std::optional<Pending> Take(uint32_t ref);
    void SendFile(kit::NetEndpoint& peer, const Pending& pending);
    void ReceiveFile(kit::NetEndpoint& peer, const Pending& pending, uint32_t announced);

    DemoFileTree& m_files;
    std::mutex m_lock;
    std::map<uint32_t, Pending> m_pending;
    std::mt19937 m_random;
};

}  // namespace demo
