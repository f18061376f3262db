#pragma once

#include "transfer/TransferJob.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace hl {

// A granted download ('MDOT'): sends the "HTXF" request, reads the flattened file object's
// header, skips its "INFO" fork and appends its "DATA" fork to the local file, which it
// creates when missing (and its folder, one level, when that is missing too).
//
// Refused without writing anything: an object that does not start with "FILP" and an "INFO"
// fork, and one whose second fork is not "DATA". An "INFO" fork of any length is skipped
// piece by piece; only the receive buffer's worth is ever read at once. Bytes after the data
// fork (a "MACR" fork) are not read. How much of the data fork is read is DownloadPlan's call:
// a server that names the whole file's length in the fork header of a resume is read right.
//
// The data goes into "name.hpf" beside the file's own name (DownloadFileName::PartialOf), which
// takes the file's name once it is whole: a download that was cancelled, broke or came out not
// whole never stands under the file's name, and a resume goes on from the partial file. A
// resume (or an append without an offset) of a file an earlier version left partial under its
// own name, with no partial file beside it, goes on in that file. A whole download over an
// existing file (a replace) leaves that file as it was until the new one is whole. A download that
// ends before its first data byte leaves no file (nor the folder it made) behind.
class DownloadJob final : public TransferJob {
public:
    // The receive buffer, and so the largest piece read at once: a read takes what the socket
    // holds, up to this.
    static constexpr size_t kBufferSize = 1024 * 1024;

    struct Params : TransferJob::Params {
        // The grant's transfer size: field 108, the bytes the connection carries, headers
        // included. Not the file's size: it only tells where the data ends.
        uint64_t size = 0;
        // The grant's file size: field 207, when the server sent it.
        std::optional<uint64_t> fileSize;
        // The download folder and the file's name as the server sends it (wire encoding): the
        // file is written to DownloadFileName::PathIn(folder, name, encoding).
        // DownloadFileName::SplitLocalPath turns the grant's local path into these two.
        std::filesystem::path folder;
        std::string name;
        int32_t encoding = 0;  // the setting "encoding" when the row was made
        // The data fork offset the download request carried, when the caller knows it. The
        // server sends the file from there, so the data is written at exactly that offset: a
        // longer local file is cut back to it first, a shorter one (the bytes in between would
        // be missing) refuses the download. Without it the data is appended at the end.
        std::optional<uint32_t> resumeOffset;
        // The file's size in the server's listing, when the caller has it: a download that
        // does not end there is not whole.
        std::optional<uint64_t> listedSize;
    };

    DownloadJob(Params params, TransferTargets targets);
    ~DownloadJob() override;

    // Where the file is once whole.
    const std::filesystem::path& LocalPath() const { return m_localPath; }
    // Where the data is written until then.
    const std::filesystem::path& PartialPath() const { return m_partialPath; }

private:
    TransferResult Run() override;
    // Reads exactly `size` bytes (at most kBufferSize) into the buffer's start.
    Read ReceiveExactly(size_t size);
    // Reads and drops `size` bytes.
    Read Skip(uint64_t size);
    TransferResult EndOfRead(Read read, const char* alertText);
    // Opens (creating it, and its folder, if missing) and positions the local file; -1 after
    // posting an alert. Says what it created, so that a download that wrote nothing can take
    // it away again.
    struct Created {
        bool file = false;
        bool folder = false;
    };
    // at: where the data goes (the resume offset, or 0 for a whole file sent again).
    int OpenLocalFile(Created* created, uint64_t at);
    // The bytes of the file the local copy holds before this run: the resume offset, or
    // without one the local file's length.
    uint64_t HeldBytes() const;
    TransferResult ReceiveData(int fd, uint32_t remaining, uint64_t fullSize, bool fromStart);
    // The alert of a download that ended, but not at the size the server gave.
    void PostNotWhole(uint64_t named, uint64_t ended);
    // A whole file written to the partial name takes its own; false after posting an alert.
    bool TakeOwnName();

    const Params m_download;
    const std::string m_fileName;
    const std::filesystem::path m_localPath;
    const std::filesystem::path m_partialPath;
    // m_partialPath, or m_localPath for the resume of an old partial copy under the file's name.
    std::filesystem::path m_writePath;
    const std::unique_ptr<uint8_t[]> m_owned;
    uint8_t* const m_buffer;
};

}  // namespace hl
