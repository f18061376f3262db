/*
 * Counts the items and bytes of a folder transfer and turns them into messages for its row.
 * BeginFolder has to come first, as it restarts the pacer and announces the total; Moved and
 * ItemDone then raise the counts and post when the pacing allows. What they hold back stays marked
 * as unposted: ProgressDueInMs tells when it is due and FlushProgress sends it. PostFolderProgress
 * builds the messages from the shared counts.
 */
#include "transfer/FolderTransferJob.h"

#include <algorithm>

namespace hl {

namespace {

std::string SpeedText(uint64_t perSecond)
{
    return perSecond < 1024 ? std::to_string(perSecond) + "Bytes"
                            : std::to_string(perSecond / 1024) + "KB";
}

}  // namespace

FolderTransferJob::FolderTransferJob(Params params, TransferTargets targets, bool download,
                                     const char* threadName, uint32_t itemsTotal,
                                     uint64_t bytesTotal)
    : TransferJob(params, std::move(targets), download, threadName),
      m_itemsTotal(itemsTotal),
      m_bytesTotal(bytesTotal),
      m_clock(params.clock ? params.clock : EngineClock::System())
{
}

// 3 of 10 items, 5000 of 20000 bytes and 10 seconds give "3/10 items 25% 500Bytes 0:30 left". A
// total of zero reads as 100%, and an elapsed time of zero is divided as one second.
std::string FolderTransferJob::ProgressText(uint32_t itemsDone, uint32_t itemsTotal,
                                            uint64_t bytesDone, uint64_t bytesTotal,
                                            uint64_t elapsedSeconds)
{
    const uint64_t done = std::min(bytesDone, bytesTotal);
    const uint64_t percent = bytesTotal == 0 ? 100 : done * 100 / bytesTotal;
    const uint64_t speed = done / std::max<uint64_t>(elapsedSeconds, 1);
    std::string text = std::to_string(itemsDone) + "/" + std::to_string(itemsTotal) + " items " +
                       std::to_string(percent) + "% " + SpeedText(speed);
    if (elapsedSeconds > 0 && speed > 0 && done < bytesTotal) {
        // Rounded up, so that one byte left at 500 a second reads as 0:01 and not 0:00.
        const uint64_t left = (bytesTotal - done + speed - 1) / speed;
        const uint64_t seconds = left % 60;
        text += " " + std::to_string(left / 60) + ":" + (seconds < 10 ? "0" : "") +
                std::to_string(seconds) + " left";
    }
    return text;
}

std::string FolderTransferJob::Joined(const std::vector<std::string>& levels)
{
    std::string out;
    for (const std::string& level : levels) out += (out.empty() ? "" : "/") + level;
    return out;
}

void FolderTransferJob::BeginFolder()
{
    SetTotal(m_bytesTotal);
    kit::Message maximum(MSG_TRANSFER_MAXIMUM);
    maximum.AddInt64("max_value", int64_t(m_bytesTotal));
    Row().SendMessage(std::move(maximum));
    m_pacer = ProgressPacer(m_clock->NowMilliseconds());
    PostFolderProgress();
}

void FolderTransferJob::Moved(uint64_t bytes)
{
    m_bytesDone += bytes;
    m_unposted = true;
    if (m_pacer.Moved(m_bytesDone, m_clock->NowMilliseconds())) PostFolderProgress();
}

void FolderTransferJob::ItemDone(bool skipped)
{
    ++m_itemsDone;
    m_unposted = true;
    if (skipped) ++m_skipped;
    // The first item and the last at once; between them thousands of small files would
    // post thousands of times a second.
    const bool edge = m_itemsDone == 1 || m_itemsDone == m_itemsTotal;
    if (edge || m_clock->NowMilliseconds() - m_postedMs >= ProgressPacer::kIntervalMs) {
        PostFolderProgress();
    }
}

void FolderTransferJob::FlushProgress()
{
    if (m_unposted) PostFolderProgress();
}

// Gives -1 when nothing waits to be posted, 0 when the post is due, else the milliseconds until
// then.
int64_t FolderTransferJob::ProgressDueInMs(int64_t nowMs) const
{
    if (!m_unposted) return -1;
    const int64_t due = m_postedMs + ProgressPacer::kIntervalMs;
    return nowMs >= due ? 0 : due - nowMs;
}

void FolderTransferJob::PostFolderProgress()
{
    // Cleared before the cancel test, so that a cancelled job has nothing due instead of being due
    // again and again.
    m_unposted = false;
    if (Cancelled()) return;
    const int64_t now = m_clock->NowMilliseconds();
    m_pacer.Take(now);
    m_postedMs = now;
    const uint64_t elapsed = m_pacer.ElapsedSeconds(now);
    // The announced total gives way when more bytes than that have moved, which keeps the
    // percentage at 100 or below.
    const uint64_t total = std::max(m_bytesTotal, m_bytesDone);
    kit::Message m(MSG_FOLDER_PROGRESS);
    m.AddInt32("items_done", int32_t(m_itemsDone));
    m.AddInt32("items_total", int32_t(m_itemsTotal));
    m.AddInt32("skipped", int32_t(m_skipped));
    m.AddInt64("bytes_done", int64_t(m_bytesDone));
    m.AddInt64("bytes_total", int64_t(total));
    m.AddInt64("speed", int64_t(m_bytesDone / std::max<uint64_t>(elapsed, 1)));
    m.AddString("name", m_current);
    Row().SendMessage(std::move(m));
    // The same bytes as a single transfer's advance, so that whatever shows one shows this.
    kit::Message advance(MSG_TRANSFER_ADVANCE);
    // The step since the last post is capped to fit 32 bits; "done" carries the full count.
    advance.AddInt32("data", int32_t(std::min<uint64_t>(m_bytesDone - m_bytesPosted, INT32_MAX)));
    advance.AddInt64("done", int64_t(m_bytesDone));
    advance.AddInt64("total", int64_t(total));
    Row().SendMessage(std::move(advance));
    m_bytesPosted = m_bytesDone;
    PostProgressText(ProgressText(m_itemsDone, m_itemsTotal, m_bytesDone, total, elapsed));
}

// Silent and Cancelled return without an alert; Closed posts one that ends with `kept`. Ok is
// handled like Closed, so this is to be called after a read that failed.
TransferResult FolderTransferJob::EndOfFolderRead(Read read, const char* kept)
{
    switch (read) {
        case Read::Silent:
            return TransferResult::Silent;
        case Read::Cancelled:
            return TransferResult::Cancelled;
        case Read::Closed:
        case Read::Ok:
            break;
    }
    PostAlert("Error", "The connection broke after " + std::to_string(ItemsDone()) + " of " +
                           std::to_string(ItemsTotal()) + " items.\n" + kept);
    return TransferResult::Broken;
}

}  // namespace hl
