#pragma once

#include "transfer/TransferJob.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace hl {

// A transfer whose raw bytes are kept in memory and never written to disk: a server's banner
// (212) or a file's preview (202 with the preview option), which servers send as the bare
// data, without the flattened file's headers. It reads exactly `size` bytes and refuses more
// than `limit`. Its row target, if any, is told the bytes' count and their progress. Give it
// no app target and it raises no alert and no sound.
class MemoryDownloadJob : public TransferJob {
public:
    MemoryDownloadJob(Params params, uint32_t size, size_t limit, TransferTargets targets);
    ~MemoryDownloadJob() override;

    // The bytes, once the job has ended with Done; empty before and otherwise.
    std::vector<uint8_t> TakeBytes();

protected:
    TransferResult Run() override;

private:
    const uint32_t m_size;
    const size_t m_limit;
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
};

}  // namespace hl
