#pragma once

#include "transfer/FileFinisher.h"
#include "transfer/FolderTransferCodec.h"
#include "transfer/FolderTransferJob.h"
#include "transfer/LocalFolderTree.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hl {

// A granted folder download (210): sends the "HTXF" request of type 1, then for each item the
// server names answers its header. A folder item is made locally; a file that is whole locally
// is skipped, a partial one ("name.hpf", see LocalFolderTree) resumed from where it ends, any
// other one asked for; then its flattened object is read as a single download's is and the
// file takes its name once whole and synced (FileFinisher: while the next one is received).
// Cancel keeps every file that is whole and the partial one.
//
// An item whose path cannot be read ends the download: the items after it cannot be told
// apart. An item whose name is hostile is made harmless (LocalFolderTree), never refused
// silently; one that finds a folder or a link in its place is skipped, and said so at the end.
class FolderDownloadJob final : public FolderTransferJob {
public:
    static constexpr size_t kBufferSize = 1024 * 1024;
    static constexpr size_t kAheadSize = 64 * 1024;

    struct Params : TransferJob::Params {
        uint64_t size = 0;             // field 108: the bytes the connection carries
        uint32_t itemCount = 0;        // field 220: files and folders below the folder
        std::filesystem::path folder;  // where the items land; made (one level) when missing
        int32_t encoding = 0;          // the setting "encoding" when the row was made
    };

    FolderDownloadJob(Params params, TransferTargets targets);
    ~FolderDownloadJob() override;

    const std::filesystem::path& LocalPath() const { return m_download.folder; }

private:
    enum class Item { Done, Skipped, InTheWay };

    TransferResult Run() override;
    TransferResult ReceiveItems();
    TransferResult EndOfRead(Read read);
    Read Skip(uint64_t size);
    // Exactly `size` bytes, from what was read ahead first: the small pieces around each file
    // (its header, its object's start, a fork after the data) cost one read together.
    Read Take(uint8_t* into, size_t size);
    size_t Ahead() const { return m_aheadEnd - m_aheadAt; }
    // Reads the item header; false after an alert (or when the connection ended).
    Read ReadItem(FolderTransferCodec::Item* item, bool* readable);
    // Answers a file item and reads what comes for it.
    TransferResult ReceiveFile(const std::vector<std::string>& levels, Item* outcome);
    // Reads one flattened object of `objectSize` bytes into the open partial file.
    TransferResult ReceiveObject(int fd, uint64_t objectSize, uint64_t held,
                                 const std::filesystem::path& shown);
    bool SendBytes(const Bytes& bytes);

    const Params m_download;
    LocalFolderTree* m_tree = nullptr;
    FileFinisher* m_finisher = nullptr;
    const std::unique_ptr<uint8_t[]> m_buffer;
    const std::unique_ptr<uint8_t[]> m_ahead;
    size_t m_aheadAt = 0, m_aheadEnd = 0;
    uint32_t m_inTheWay = 0;
    uint64_t m_dataReceived = 0;  // the files' data written in this run
};

}  // namespace hl
