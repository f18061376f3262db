#include "transfer/FolderUploadJob.h"

#include "engine/Records.h"
#include "transfer/TransferCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

// How long the end of an upload waits for the server's last word or its close.
constexpr std::chrono::milliseconds kEndWait{2000};

constexpr const char* kErrorTitle = "Error";
constexpr const char* kCommandsFailed = "Could not send commands to server...";
constexpr const char* kUnknownAnswer =
    "The server answered a folder item in a form this program cannot read; the upload stopped "
    "there. What went whole is kept on the server.";
// The most items of the walk's left-out list an alert names.
constexpr size_t kLeftOutShown = 10;

}  // namespace

FolderUploadJob::FolderUploadJob(Params params, TransferTargets targets)
    : FolderTransferJob(params, std::move(targets), false, "UploadThread",
                        uint32_t(params.entries.size()), params.size),
      m_upload(std::move(params)),
      m_sender(Endpoint(), m_upload.silenceLimit)
{
}

FolderUploadJob::~FolderUploadJob()
{
    StopQuietly();
}

bool FolderUploadJob::SendBytes(const Bytes& bytes)
{
    return Endpoint().Send(bytes.data(), bytes.size(), GetParams().silenceLimit) ==
           ssize_t(bytes.size());
}

TransferJob::Read FolderUploadJob::ReadAction(uint16_t* action)
{
    uint8_t bytes[2] = {};
    const Read read = ReceiveInto(bytes, sizeof bytes);
    if (read == Read::Ok) *action = GetU16(std::span<const uint8_t>(bytes, 2), 0);
    return read;
}

TransferJob::Read FolderUploadJob::ReadResumeOffset(uint32_t* offset)
{
    uint8_t size[2] = {};
    if (Read read = ReceiveInto(size, sizeof size); read != Read::Ok) return read;
    std::vector<uint8_t> record(GetU16(std::span<const uint8_t>(size, 2), 0));
    if (Read read = ReceiveInto(record.data(), record.size()); read != Read::Ok) return read;
    // A record too short to hold the data fork offset means the server holds nothing.
    *offset = ReadResumeDataOffset(record).value_or(0);
    return Read::Ok;
}

TransferResult FolderUploadJob::EndOfRead(Read read)
{
    return EndOfFolderRead(read,
                           "What went whole is kept on the server; upload the folder again "
                           "to go on from there.");
}

TransferResult FolderUploadJob::EndOfSend()
{
    if (Cancelled()) return TransferResult::Cancelled;
    if (Endpoint().Error() == ETIMEDOUT) {
        const auto seconds = (GetParams().silenceLimit.count() + 999) / 1000;
        PostStatus("Failed: the server took nothing for " + std::to_string(seconds) + " s");
        PostAlert(kErrorTitle, "The server took nothing of the upload for " +
                                   std::to_string(seconds) + " seconds, so it was given up after " +
                                   std::to_string(ItemsDone()) + " of " +
                                   std::to_string(ItemsTotal()) + " items.");
        return TransferResult::Broken;
    }
    return EndOfRead(Read::Closed);
}

TransferResult FolderUploadJob::Unreadable()
{
    PostAlert(kErrorTitle, kUnknownAnswer);
    return TransferResult::Failed;
}

TransferResult FolderUploadJob::Run()
{
    PostBarColor(kUploadBarColor);
    // Before the server is bothered.
    FolderUploadTree tree(m_upload.folder, 0);
    if (!tree.IsOpen()) {
        PostAlert(kErrorTitle, "Could not open localfolder...\n" + m_upload.folder.string() + "\n" +
                                   std::strerror(errno));
        return TransferResult::Failed;
    }
    if (TransferResult opened =
            Open(FolderTransferCodec::BuildUploadRequest(m_upload.ref), false, kCommandsFailed);
        opened != TransferResult::Done) {
        return opened;
    }
    const TransferResult result = SendItems(tree);
    SetMoved(m_dataSent);
    ReportLeftOut();
    return Cancelled() ? TransferResult::Cancelled : result;
}

TransferResult FolderUploadJob::SendItems(FolderUploadTree& tree)
{
    PostStatus("Sending data...");
    BeginFolder();
    // The server's "next file" asks for the next item; one that answered an item asks as well.
    bool asked = false;
    uint16_t action = 0;
    for (const FolderUploadTree::Entry& entry : m_upload.entries) {
        SetCurrent(Joined(entry.levels));
        if (!asked) {
            if (Read read = ReadAction(&action); read != Read::Ok) return EndOfRead(read);
            if (action != FolderTransferCodec::kNextFile) return Unreadable();
        }
        if (!SendBytes(FolderTransferCodec::BuildItem({entry.folder, entry.wire}))) {
            return EndOfSend();
        }
        if (Read read = ReadAction(&action); read != Read::Ok) return EndOfRead(read);
        asked = action == FolderTransferCodec::kNextFile;
        const uint64_t objectSize =
            entry.folder ? 0 : UploadObjectSize(entry.wire.back().size(), entry.size);
        if (asked) {
            // A folder is made; a file the server holds whole is left as it is.
            Moved(objectSize);
            ItemDone(!entry.folder);
            continue;
        }
        if (entry.folder || (action != FolderTransferCodec::kSendFile &&
                             action != FolderTransferCodec::kResumeFile)) {
            return Unreadable();
        }
        uint32_t offset = 0;
        if (action == FolderTransferCodec::kResumeFile) {
            if (Read read = ReadResumeOffset(&offset); read != Read::Ok) return EndOfRead(read);
        }
        if (TransferResult sent = SendFile(tree, entry, offset); sent != TransferResult::Done) {
            return sent;
        }
        ItemDone(false);
    }
    // Everything went. The end of our side tells a server that waits for it; its last "next
    // file" or its close says it has read all, and so does a quiet server that has acknowledged
    // every byte. A reset says it may not have.
    if (asked || m_upload.entries.empty()) {
        Endpoint().ShutdownSending();
    } else {
        switch (EndSending(kEndWait)) {
            case End::Closed:
            case End::Spoke:
            case End::Quiet:
                break;
            case End::Cancelled:
                return TransferResult::Cancelled;
            case End::Broken:
                PostAlert(kErrorTitle,
                          "The connection broke as the upload ended: every item was sent, but "
                          "the server may hold only part of the last one.\nUpload the folder "
                          "again to go on from what it holds.");
                return TransferResult::Broken;
        }
    }
    PostFolderProgress();
    return TransferResult::Done;
}

TransferResult FolderUploadJob::SendFile(FolderUploadTree& tree,
                                         const FolderUploadTree::Entry& entry, uint32_t offset)
{
    const std::filesystem::path path = tree.PathOf(entry.levels);
    const int fd = tree.OpenFile(entry.levels);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) close(fd);
        PostAlert(kErrorTitle, "Could not open localfile ...\n" + path.string() + "\n" +
                                   std::strerror(error) +
                                   "\nThe upload stopped there; what went whole before it is "
                                   "kept on the server.");
        return TransferResult::Broken;
    }
    const std::string& name = entry.wire.back();
    const uint64_t size = uint64_t(info.st_size);
    const uint64_t rest = size > offset ? size - offset : 0;
    if (UploadObjectSize(name.size(), rest) > std::numeric_limits<uint32_t>::max()) {
        close(fd);
        PostAlert(kErrorTitle,
                  "The file has grown too big to upload: a transfer carries less "
                  "than 4 GiB.\n" +
                      path.string());
        return TransferResult::Broken;
    }
    const uint32_t remaining = uint32_t(rest);
    const Bytes head =
        TransferCodec::BuildUploadHead(UploadFileSender::InfoOf(fd, path, name), remaining);
    // The object's length, then the object.
    Bytes start(4 + head.size());
    const uint32_t length = uint32_t(head.size()) + remaining;
    for (size_t i = 0; i < 4; ++i) start[i] = uint8_t(length >> (24 - 8 * i));
    std::copy(head.begin(), head.end(), start.begin() + 4);
    if (!SendBytes(start)) {
        close(fd);
        return EndOfSend();
    }
    // What the server held counts as moved, so the bar ends full.
    Moved(std::min<uint64_t>(offset, size) + head.size());

    off_t at = off_t(std::min<uint64_t>(offset, size));
    uint32_t left = remaining;
    int readError = 0;
    bool sendFailed = false;
    while (left > 0 && !Cancelled()) {
        const ssize_t n = m_sender.SendPiece(
            fd, &at, std::min<size_t>(left, UploadFileSender::kPieceSize), &sendFailed, &readError);
        if (n <= 0) {
            if (n == 0) readError = ENODATA;
            break;
        }
        left -= uint32_t(n);
        m_dataSent += uint64_t(n);
        SetMoved(m_dataSent);
        Moved(uint64_t(n));
    }
    close(fd);
    if (left == 0) return TransferResult::Done;
    if (Cancelled()) return TransferResult::Cancelled;
    if (sendFailed) return EndOfSend();
    PostAlert(kErrorTitle, "Could not read localfile...\n" + path.string() + "\n" +
                               std::strerror(readError) +
                               "\nThe upload stopped there; what went whole before it is kept on "
                               "the server.");
    return TransferResult::Broken;
}

void FolderUploadJob::ReportLeftOut()
{
    const std::vector<std::string>& leftOut = m_upload.leftOut;
    if (leftOut.empty()) return;
    std::string text = std::to_string(leftOut.size()) +
                       (leftOut.size() == 1 ? " item was" : " items were") + " not sent from\n" +
                       m_upload.folder.string() + ":";
    for (size_t i = 0; i < std::min(leftOut.size(), kLeftOutShown); ++i) text += "\n" + leftOut[i];
    if (leftOut.size() > kLeftOutShown) {
        text += "\n... and " + std::to_string(leftOut.size() - kLeftOutShown) + " more";
    }
    PostAlert("Folder upload", text, kit::AlertKind::Info);
}

}  // namespace hl
