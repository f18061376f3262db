#include "transfer/MemoryDownloadJob.h"

#include "transfer/TransferCodec.h"

#include <utility>

namespace hl {

MemoryDownloadJob::MemoryDownloadJob(Params params, uint32_t size, size_t limit,
                                     TransferTargets targets)
    : TransferJob(std::move(params), std::move(targets), true, "MemoryDownloadThread"),
      m_size(size),
      m_limit(limit)
{
}

MemoryDownloadJob::~MemoryDownloadJob()
{
    StopQuietly();
}

std::vector<uint8_t> MemoryDownloadJob::TakeBytes()
{
    if (!HasEnded() || Result() != TransferResult::Done) return {};
    std::lock_guard guard(m_lock);
    return std::exchange(m_bytes, {});
}

TransferResult MemoryDownloadJob::Run()
{
    if (m_size == 0 || m_size > m_limit) return TransferResult::Failed;
    SetTotal(m_size);
    if (TransferResult opened = Open(TransferCodec::BuildRequest(GetParams().ref, 0), false,
                                     "Could not send command to server");
        opened != TransferResult::Done) {
        return opened;
    }
    std::vector<uint8_t> bytes(m_size);
    switch (ReceiveInto(bytes.data(), bytes.size())) {
        case Read::Ok:
            break;
        case Read::Cancelled:
            return TransferResult::Cancelled;
        case Read::Silent:
            return TransferResult::Silent;
        case Read::Closed:
            return TransferResult::Broken;
    }
    SetMoved(m_size);
    std::lock_guard guard(m_lock);
    m_bytes = std::move(bytes);
    return TransferResult::Done;
}

}  // namespace hl
