#pragma once

#include "engine/FolderUploadTree.h"
#include "transfer/FolderTransferCodec.h"
#include "transfer/FolderTransferJob.h"
#include "transfer/UploadFileSender.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {

// A granted folder upload (213): sends the "HTXF" request of type 1, then, each time the server
// asks for the next item, the next item's header. The server answers each: a folder it makes,
// a file it holds whole it skips, one it holds in part it resumes (its record says where the
// data goes on), any other it asks for; a file is then sent as a single upload's object, its
// length first. What went whole stays on the server when the upload is cancelled or breaks.
//
// The items are those the walk found (FolderUploadTree) when the request went out, as many as
// the request announced; each file is opened again below the folder without following links.
// What the walk left out is said at the end. 'MTRC' "bytes" counts the files' data that went;
// the progress counts what the server already held as well, so that a finished row is full.
class FolderUploadJob final : public FolderTransferJob {
public:
    struct Params : TransferJob::Params {
        std::filesystem::path folder;                  // the local folder
        std::vector<FolderUploadTree::Entry> entries;  // in the order they go
        std::vector<std::string> leftOut;              // "path: reason", from the walk
        uint64_t size = 0;                             // field 108 of the request
    };

    FolderUploadJob(Params params, TransferTargets targets);
    ~FolderUploadJob() override;

    const std::filesystem::path& LocalPath() const { return m_upload.folder; }

private:
    TransferResult Run() override;
    TransferResult SendItems(FolderUploadTree& tree);
    // The file of `entry` as an object whose data starts at `offset`.
    TransferResult SendFile(FolderUploadTree& tree, const FolderUploadTree::Entry& entry,
                            uint32_t offset);
    Read ReadAction(uint16_t* action);
    Read ReadResumeOffset(uint32_t* offset);
    bool SendBytes(const Bytes& bytes);
    // A read or a send that ended the upload: the alert, and how it ended.
    TransferResult EndOfRead(Read read);
    TransferResult EndOfSend();
    TransferResult Unreadable();
    void ReportLeftOut();

    const Params m_upload;
    UploadFileSender m_sender;
    uint64_t m_dataSent = 0;  // the files' data that went, what 'MTRC' reports
};

}  // namespace hl
