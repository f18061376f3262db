#include "transfer/UploadJob.h"

#include "store/HSetting.h"
#include "transfer/TransferCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

// How long a finished upload waits for the server to close before it closes itself.
constexpr std::chrono::milliseconds kEndWait{2000};
constexpr const char* kErrorTitle = "Error";
constexpr const char* kCommandsFailed = "Could not send commands to server...";

}  // namespace

UploadJob::UploadJob(Params params, TransferTargets targets)
    : TransferJob(params, std::move(targets), false, "UploadThread"),
      m_upload(std::move(params)),
      m_name(m_upload.name.empty() ? m_upload.localPath.filename().string() : m_upload.name),
      m_sender(Endpoint(), m_upload.silenceLimit)
{
}

UploadJob::~UploadJob()
{
    StopQuietly();
}

TransferResult UploadJob::Run()
{
    PostBarColor(kUploadBarColor);
    PostStatus("Connecting...");

    bool useSocks5 = false;
    if (m_upload.readSock5FromFile) {
        std::filesystem::path file = m_upload.settingsFile;
        if (file.empty() && m_upload.settings != nullptr) file = m_upload.settings->FilePath();
        kit::Message stored;
        if (file.empty() || !HSetting::ReadFile(file, &stored)) {
            PostAlert(kErrorTitle, "Could not open Kobaltrine setting file", kit::AlertKind::Info);
            return TransferResult::Failed;
        }
        useSocks5 = stored.GetBool("sock5", false) && m_upload.settings != nullptr;
    } else {
        useSocks5 = StoreSaysSocks5();
    }

    // The firewall step posts its own alert; nothing more is said.
    if (!ConnectTransfer(useSocks5, false)) return TransferResult::Failed;

    uint32_t remaining = 0;
    const int fd = OpenLocalFile(&remaining);
    if (fd < 0) return TransferResult::Failed;
    const TransferResult result = SendData(fd, remaining);
    close(fd);
    return result;
}

int UploadJob::OpenLocalFile(uint32_t* remaining)
{
    const int fd = open(m_upload.localPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) close(fd);
        PostAlert("Failed to upload",
                  "Could not open localfile ...\n" + m_upload.localPath.string());
        return -1;
    }
    const uint64_t size = uint64_t(info.st_size);
    const uint64_t offset = m_upload.offset;
    // The request's length word carries the data and the head.
    const uint64_t maxData = std::numeric_limits<uint32_t>::max() - UploadHeadSize(m_name.size());
    if (m_name.size() > std::numeric_limits<uint16_t>::max()) {
        close(fd);
        PostAlert("Failed to upload",
                  "The file name is too long to upload.\n" + m_upload.localPath.string());
        return -1;
    }
    if (size > std::numeric_limits<uint32_t>::max() || size - std::min(size, offset) > maxData) {
        close(fd);
        PostAlert("Failed to upload",
                  "The file is too big to upload: a transfer can carry at most " +
                      std::to_string(maxData) + " bytes, and this file has " +
                      std::to_string(size) + ".\n" + m_upload.localPath.string());
        return -1;
    }
    if (offset > size) {
        close(fd);
        PostAlert("Failed to upload", "The server already holds " + std::to_string(offset) +
                                          " bytes of this file, but the local file has only " +
                                          std::to_string(size) + ", so nothing was sent.\n" +
                                          m_upload.localPath.string());
        return -1;
    }
    if (lseek(fd, off_t(offset), SEEK_SET) != off_t(offset)) {
        close(fd);
        PostAlert("Failed to upload",
                  "Could not open localfile ...\n" + m_upload.localPath.string());
        return -1;
    }
    *remaining = uint32_t(size - offset);
    return fd;
}

TransferResult UploadJob::SendData(int fd, uint32_t remaining)
{
    PostStatus("Sending commands...");
    const Bytes head = TransferCodec::BuildUploadHead(
        UploadFileSender::InfoOf(fd, m_upload.localPath, m_name), remaining);
    const Bytes request =
        TransferCodec::BuildRequest(m_upload.ref, remaining + uint32_t(head.size()));
    // A server that takes nothing for the silence limit has given up on us: every send is
    // bounded by it.
    const auto limit = GetParams().silenceLimit;
    for (const Bytes* part : {&request, &head}) {
        if (Endpoint().Send(part->data(), part->size(), limit) == ssize_t(part->size())) continue;
        if (Endpoint().Error() == ETIMEDOUT) {
            ReportSilentServer("nothing was sent");
        } else {
            PostAlert(kErrorTitle, kCommandsFailed);
        }
        return TransferResult::Failed;
    }

    const uint32_t total = remaining;
    SetTotal(total);
    PostMaximum(total, uint64_t(m_upload.offset) + total);
    BeginProgress(total);
    if (remaining == 0) return TransferResult::Done;

    uint64_t sent = 0;
    int readError = 0;
    bool sendFailed = false;
    off_t at = off_t(m_upload.offset);
    while (remaining > 0 && !Cancelled()) {
        const ssize_t n = m_sender.SendPiece(fd, &at, std::min<size_t>(remaining, kPieceSize),
                                             &sendFailed, &readError);
        if (n <= 0) {
            if (n == 0) readError = ENODATA;
            break;
        }
        remaining -= uint32_t(n);
        sent += uint64_t(n);
        SetMoved(sent);
        Progress(total - remaining);
    }

    if (remaining == 0) {
        // A server closes once it has read all; one that does not is not waited for long.
        switch (EndSending(kEndWait)) {
            case End::Closed:
            case End::Spoke:
            case End::Quiet:
                return TransferResult::Done;
            case End::Cancelled:
                return TransferResult::Cancelled;
            case End::Broken:
                break;
        }
        PostAlert(kErrorTitle, "The connection broke as the upload ended: all " +
                                   std::to_string(total) +
                                   " bytes were sent, but the server may hold only part of "
                                   "them.\nUpload the file again with resume to go on from "
                                   "what it holds.");
        return TransferResult::Broken;
    }
    if (Cancelled()) return TransferResult::Cancelled;
    FlushProgress();
    const std::string count = std::to_string(sent) + " of " + std::to_string(total) + " bytes";
    if (sendFailed && Endpoint().Error() == ETIMEDOUT) {
        ReportSilentServer(count +
                           " had been sent.\nUpload the file again with resume to go on "
                           "from there");
    } else if (sendFailed) {
        PostAlert(kErrorTitle, "The connection broke after " + count +
                                   " had been sent.\nUpload the file again with resume to go "
                                   "on from there.");
    } else {
        PostAlert(kErrorTitle, "Could not read localfile...\n" + m_upload.localPath.string() +
                                   "\n" + std::strerror(readError) + "\nThe upload stopped after " +
                                   count + ".");
    }
    return TransferResult::Broken;
}

}  // namespace hl

namespace hl {

void UploadJob::ReportSilentServer(const std::string& sentSoFar)
{
    const auto seconds = (GetParams().silenceLimit.count() + 999) / 1000;
    const std::string silence = "The server took nothing of the upload for " +
                                std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    // The row says so too: an alert may be dismissed, the row stays.
    PostStatus("Failed: the server took nothing for " + std::to_string(seconds) + " s");
    PostAlert(kErrorTitle, silence + ", so it was given up; " + sentSoFar + ".");
}

}  // namespace hl
