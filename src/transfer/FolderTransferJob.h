#pragma once

#include "kit/FourCC.h"
#include "transfer/ProgressPacer.h"
#include "transfer/TransferJob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hl {

// How far a folder transfer is, to the row, paced as a single transfer's progress is:
// "items_done", "items_total", "skipped" int32 (items that were whole already or in the way),
// "bytes_done", "bytes_total" int64, "speed" int64 (bytes per second), "name" the item being
// moved (its path below the folder, "/" between levels). Each is followed by the
// 'MUPP' of a single transfer for the same bytes ("done" and "total" in full, 64-bit).
constexpr uint32_t MSG_FOLDER_PROGRESS = kit::FourCC("MFPR");

// What a folder download and a folder upload share: one connection for many items, and the
// progress of the whole folder as items and bytes done of the total.
class FolderTransferJob : public TransferJob {
public:
    // The row's text: "3/12 items 42% 17KB 1:05 left" (the speed as a single transfer shows
    // it; no time left before a whole second has passed or while nothing moves).
    static std::string ProgressText(uint32_t itemsDone, uint32_t itemsTotal, uint64_t bytesDone,
                                    uint64_t bytesTotal, uint64_t elapsedSeconds);

protected:
    FolderTransferJob(Params params, TransferTargets targets, bool download, const char* threadName,
                      uint32_t itemsTotal, uint64_t bytesTotal);

    // The bar's maximum (the whole folder's bytes, which may pass 4 GiB), the clock started,
    // and the first progress at once.
    void BeginFolder();
    // `bytes` more of the connection's bytes have moved.
    void Moved(uint64_t bytes);
    // The item being moved, "/" between levels.
    void SetCurrent(std::string name)
    {
        m_current = std::move(name);
        m_unposted = true;
    }
    // One more item is done (`skipped`: it was left as it was); posted when due.
    void ItemDone(bool skipped);
    void PostFolderProgress();
    // What moved since the last post goes out while the job waits for the server, too.
    void FlushProgress() override;
    int64_t ProgressDueInMs(int64_t nowMs) const override;
    uint32_t ItemsDone() const { return m_itemsDone; }
    uint32_t ItemsTotal() const { return m_itemsTotal; }
    uint64_t BytesDone() const { return m_bytesDone; }

    static std::string Joined(const std::vector<std::string>& levels);

    // The end of a read that failed: silence and a cancel are results of their own; anything
    // else broke the connection, and the alert counts the items done and says what is kept.
    TransferResult EndOfFolderRead(Read read, const char* kept);

private:
    const uint32_t m_itemsTotal;
    const uint64_t m_bytesTotal;
    uint32_t m_itemsDone = 0;
    uint32_t m_skipped = 0;
    uint64_t m_bytesDone = 0;
    uint64_t m_bytesPosted = 0;
    std::string m_current;
    const std::shared_ptr<const EngineClock> m_clock;
    ProgressPacer m_pacer;
    int64_t m_postedMs = 0;
    bool m_unposted = false;  // something changed since the last post
};

}  // namespace hl
