#include "transfer/DownloadJob.h"

#include "transfer/DownloadFileName.h"
#include "transfer/DownloadPlan.h"
#include "transfer/TransferCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

constexpr const char* kErrorTitle = "Error";

}  // namespace

DownloadJob::DownloadJob(Params params, TransferTargets targets)
    : TransferJob(params, std::move(targets), true, "DownloadThread"),
      m_download(std::move(params)),
      m_fileName(DownloadFileName::FromWire(m_download.name, m_download.encoding)),
      m_localPath(m_download.folder / m_fileName),
      m_partialPath(DownloadFileName::PartialOf(m_localPath)),
      m_writePath(m_partialPath),
      m_owned(new uint8_t[kBufferSize]),
      m_buffer(m_owned.get())
{
}

DownloadJob::~DownloadJob()
{
    StopQuietly();
}

DownloadJob::Read DownloadJob::ReceiveExactly(size_t size)
{
    return ReceiveInto(m_buffer, size);
}

DownloadJob::Read DownloadJob::Skip(uint64_t size)
{
    while (size > 0) {
        const size_t piece = size_t(std::min<uint64_t>(size, kBufferSize));
        if (Read read = ReceiveExactly(piece); read != Read::Ok) return read;
        size -= piece;
    }
    return Read::Ok;
}

TransferResult DownloadJob::EndOfRead(Read read, const char* alertText)
{
    switch (read) {
        case Read::Silent:
            return TransferResult::Silent;
        case Read::Cancelled:
            return TransferResult::Cancelled;
        case Read::Closed:
            PostAlert(kErrorTitle, alertText);
            return TransferResult::Failed;
        case Read::Ok:
            break;
    }
    return TransferResult::Failed;
}

TransferResult DownloadJob::Run()
{
    static constexpr const char* kNoInformation = "Could not receive download information";
    static constexpr const char* kUnknownObject =
        "The server sent the file in a form this program cannot read, so nothing was "
        "written.";

    if (TransferResult opened = Open(TransferCodec::BuildRequest(m_download.ref, 0), true,
                                     "Could not send command to server");
        opened != TransferResult::Done) {
        return opened;
    }

    if (Read read = ReceiveExactly(TransferCodec::kObjectStartSize); read != Read::Ok) {
        return EndOfRead(read, kNoInformation);
    }
    const TransferCodec::ObjectStart start = TransferCodec::ParseObjectStart(
        std::span<const uint8_t>(m_buffer, TransferCodec::kObjectStartSize));
    // Anything else than a file object with its "INFO" fork first is refused, not guessed at.
    if (start.magic != TransferCodec::kObjectMagic ||
        start.first.type != TransferCodec::kInfoFork) {
        PostAlert(kErrorTitle, kUnknownObject);
        return TransferResult::Failed;
    }

    // The "INFO" fork is not used. When it and the next fork header fit the buffer they are
    // read in one go; a longer one is skipped piece by piece.
    const uint64_t infoLength = start.first.length;
    const size_t headerSize = TransferCodec::kForkHeaderSize;
    size_t headerAt = 0;
    if (infoLength + headerSize <= kBufferSize) {
        if (Read read = ReceiveExactly(size_t(infoLength) + headerSize); read != Read::Ok) {
            return EndOfRead(read, kNoInformation);
        }
        headerAt = size_t(infoLength);
    } else {
        Read read = Skip(infoLength);
        if (read == Read::Ok) read = ReceiveExactly(headerSize);
        if (read != Read::Ok) return EndOfRead(read, kNoInformation);
    }
    const TransferCodec::ForkHeader data =
        TransferCodec::ParseForkHeader(std::span<const uint8_t>(m_buffer + headerAt, headerSize));
    if (data.type != TransferCodec::kDataFork) {
        PostAlert(kErrorTitle, kUnknownObject);
        return TransferResult::Failed;
    }

    {
        struct stat info {};
        const bool partial = lstat(m_partialPath.c_str(), &info) == 0;
        const bool ownName = lstat(m_localPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        // A resume (or an append, without an offset) of a copy an earlier version left partial
        // under the file's own name goes on in it.
        const bool resumes = !m_download.resumeOffset || *m_download.resumeOffset > 0;
        if (resumes && !partial && ownName) m_writePath = m_localPath;
    }
    DownloadPlan::Facts facts;
    facts.forkLength = data.length;
    facts.held = HeldBytes();
    facts.consumed = TransferCodec::kObjectStartSize + infoLength + headerSize;
    facts.transferSize = m_download.size;
    facts.fileSize = m_download.fileSize;
    facts.listedSize = m_download.listedSize;
    facts.moreForks = start.forkCount > 2;
    const DownloadPlan plan = DownloadPlan::For(facts);
    SetTotal(plan.toRead);
    if (plan.toRead == 0) {
        if (Cancelled()) return TransferResult::Cancelled;
        if (plan.disagreeing) {
            PostNotWhole(*plan.disagreeing, plan.fullSize);
            return TransferResult::Broken;
        }
        // Nothing to write: no local file, and no sound. A resume the server had nothing more
        // for found the local copy whole already.
        if (facts.held == 0) return TransferResult::Empty;
        return TakeOwnName() ? TransferResult::Complete : TransferResult::Broken;
    }

    PostReset(m_fileName);
    Created created;
    const int fd = OpenLocalFile(&created, plan.writeAt);
    if (fd < 0) return TransferResult::Failed;
    TransferResult result = ReceiveData(fd, uint32_t(plan.toRead), plan.fullSize, plan.fromStart);
    struct stat written {};
    const bool statted = fstat(fd, &written) == 0;
    const bool wroteNothing = statted && written.st_size == 0;
    // A whole file sent again over a longer local copy: what lies beyond it is not the file's.
    if (result == TransferResult::Done && statted && uint64_t(written.st_size) > plan.fullSize &&
        ftruncate(fd, off_t(plan.fullSize)) == 0) {
        written.st_size = off_t(plan.fullSize);
    }
    // A full or failing disk may say so only when the data is flushed: then the file is not
    // whole, whatever the writes said. A file that has no flush to give is not such a case.
    int flushError = fsync(fd) == 0 ? 0 : errno;
    if (flushError == EINVAL || flushError == ENOTSUP || flushError == ENOSYS) flushError = 0;
    if (close(fd) != 0 && flushError == 0 && errno != EINTR) flushError = errno;
    // A file this run made and never wrote to is no partial download: it goes again.
    if (result != TransferResult::Done && created.file && wroteNothing) {
        unlink(m_writePath.c_str());
        if (created.folder) rmdir(m_download.folder.c_str());
    }
    if (result == TransferResult::Done && flushError != 0) {
        PostAlert(kErrorTitle, "Could not write to localfile...\n" + m_writePath.string() + "\n" +
                                   std::strerror(flushError));
        return TransferResult::Broken;
    }
    if (result == TransferResult::Done && statted &&
        (plan.disagreeing || uint64_t(written.st_size) != plan.fullSize)) {
        PostNotWhole(plan.disagreeing.value_or(plan.fullSize), uint64_t(written.st_size));
        result = TransferResult::Broken;
    }
    if (result == TransferResult::Done && !TakeOwnName()) result = TransferResult::Broken;
    return result;
}

bool DownloadJob::TakeOwnName()
{
    if (m_writePath == m_localPath) return true;
    struct stat info {};
    // A folder (or anything but a file) under the name is not ours to replace.
    if (lstat(m_localPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        PostAlert(kErrorTitle,
                  "The download is whole, but a folder has the file's name, so it "
                  "is kept as\n" +
                      m_partialPath.string());
        return false;
    }
    if (rename(m_partialPath.c_str(), m_localPath.c_str()) != 0) {
        PostAlert(kErrorTitle, "The download is whole, but could not take its name:\n" +
                                   m_localPath.string() + "\n" + std::strerror(errno) +
                                   "\nIt is kept as\n" + m_partialPath.string());
        return false;
    }
    return true;
}

void DownloadJob::PostNotWhole(uint64_t named, uint64_t ended)
{
    PostAlert(kErrorTitle,
              "The download is not whole: the server gives the file's size as " +
                  std::to_string(named) + " bytes, but the file ends at " + std::to_string(ended) +
                  " bytes.\nIt is kept as it is, to be downloaded again:\n" + m_writePath.string());
}

uint64_t DownloadJob::HeldBytes() const
{
    if (m_download.resumeOffset) return *m_download.resumeOffset;
    struct stat info {};
    return stat(m_writePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size)
                                                                          : 0;
}

int DownloadJob::OpenLocalFile(Created* created, uint64_t position)
{
    const char* path = m_writePath.c_str();
    const auto refuseShort = [&](off_t have, off_t offset) {
        PostAlert(kErrorTitle, "The local file holds " + std::to_string(have) +
                                   " bytes, but the server sends the file from byte " +
                                   std::to_string(offset) + " on, so nothing was written:\n" +
                                   m_writePath.string());
    };
    if (m_download.resumeOffset && *m_download.resumeOffset > 0) {
        // A resume of a file that is gone creates nothing.
        struct stat before {};
        if (stat(path, &before) != 0) {
            refuseShort(0, off_t(*m_download.resumeOffset));
            return -1;
        }
    }
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == ENOENT) {
            // The download folder may not exist yet: make it (one level) and try once more.
            created->folder = mkdir(m_download.folder.c_str(), 0777) == 0;
            fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        created->file = fd >= 0;
    }
    if (fd < 0) {
        PostAlert(kErrorTitle, "Could not create localfile...\n" + m_writePath.string());
        return -1;
    }
    // Two downloads appending to one file would interleave their bytes.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        PostAlert(kErrorTitle,
                  "Another transfer is writing this file already:\n" + m_writePath.string());
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        PostAlert(kErrorTitle, "Could not create localfile...\n" + m_writePath.string());
        return -1;
    }
    off_t at = info.st_size;
    if (m_download.resumeOffset) {
        const off_t offset = off_t(*m_download.resumeOffset);
        if (info.st_size < offset) {
            close(fd);
            refuseShort(info.st_size, offset);
            return -1;
        }
        // What lies beyond the offset arrives again from the server. A whole file sent again
        // is written over the copy from its start, and cut to length once it has all come.
        at = off_t(position);
        if (at == offset && info.st_size > offset && ftruncate(fd, offset) != 0) {
            close(fd);
            PostAlert(kErrorTitle, "Could not create localfile...\n" + m_writePath.string());
            return -1;
        }
    } else if (position == 0) {
        at = 0;
    }
    if (lseek(fd, at, SEEK_SET) != at) {
        close(fd);
        PostAlert(kErrorTitle, "Could not create localfile...\n" + m_writePath.string());
        return -1;
    }
    return fd;
}

TransferResult DownloadJob::ReceiveData(int fd, uint32_t remaining, uint64_t fullSize,
                                        bool fromStart)
{
    const uint32_t dataLength = remaining;
    // The bar and the percentage count the data this run receives.
    const uint32_t total = dataLength;
    PostMaximum(total, fullSize);
    PostStatus("Receiving data...");
    BeginProgress(total);

    uint64_t moved = 0;
    bool silent = false;
    int writeError = 0;
    while (remaining > 0 && !Cancelled()) {
        const Wait wait = WaitForData();
        if (wait != Wait::Ready) {
            silent = wait == Wait::Silent;
            break;
        }
        const ssize_t n = Endpoint().Receive(m_buffer, std::min<size_t>(remaining, kBufferSize));
        if (n <= 0) break;
        writeError = WriteAll(fd, m_buffer, size_t(n));
        if (writeError != 0) break;
        remaining -= uint32_t(n);
        moved += uint64_t(n);
        SetMoved(moved);
        Progress(total - remaining);
    }

    if (remaining == 0) return TransferResult::Done;
    if (Cancelled()) return TransferResult::Cancelled;
    FlushProgress();
    // Whatever ended the data early, a local file of the full size is whole; not so a copy
    // being written over from its start, which had that size before.
    struct stat now {};
    if (!fromStart && writeError == 0 && fstat(fd, &now) == 0 &&
        uint64_t(now.st_size) >= fullSize) {
        return TransferResult::Done;
    }
    if (silent) return TransferResult::Silent;
    const std::string count =
        std::to_string(moved) + " of " + std::to_string(dataLength) + " bytes";
    if (writeError != 0) {
        PostAlert(kErrorTitle, "Could not write to localfile...\n" + m_writePath.string() + "\n" +
                                   std::strerror(writeError) + "\nThe download stopped after " +
                                   count + "; what was written is kept.");
    } else {
        PostAlert(kErrorTitle, "The connection broke after " + count +
                                   " had arrived.\nThe partial file is kept; download it again "
                                   "to go on from there.");
    }
    return TransferResult::Broken;
}

}  // namespace hl
