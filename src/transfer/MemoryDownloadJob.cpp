#include "transfer/MemoryDownloadJob.h"

#include "transfer/TransferCodec.h"

#include <algorithm>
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
    PostMaximum(m_size);
    BeginProgress(m_size);
    // In pieces, so that a row (a preview's window) sees the bytes come.
    constexpr size_t kPiece = 64 * 1024;
    for (size_t have = 0; have < bytes.size();) {
        const size_t piece = std::min(kPiece, bytes.size() - have);
        switch (ReceiveInto(bytes.data() + have, piece)) {
            case Read::Ok:
                break;
            case Read::Cancelled:
                return TransferResult::Cancelled;
            case Read::Silent:
                return TransferResult::Silent;
            case Read::Closed:
                SetMoved(have);
                return TransferResult::Broken;
        }
        have += piece;
        Progress(uint32_t(have));
    }
    SetMoved(m_size);
    std::lock_guard guard(m_lock);
    m_bytes = std::move(bytes);
    return TransferResult::Done;
}

}  // namespace hl
