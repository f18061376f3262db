#pragma once

#include "transfer/TransferJob.h"

#include <cstdint>
#include <filesystem>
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
// fork (a "MACR" fork) are not read.
class DownloadJob final : public TransferJob {
public:
    // The receive buffer, and so the largest piece read at once.
    static constexpr size_t kBufferSize = 16400;

    struct Params : TransferJob::Params {
        // 'MDOT' "size": the transfer size the server announced. The bar's maximum and the
        // percentage count against it (or against the data fork, when that is larger).
        uint32_t size = 0;
        // The download folder and the file's name as the server sends it (wire encoding): the
        // file is written to DownloadFileName::PathIn(folder, name, encoding).
        // DownloadFileName::SplitLocalPath turns 'MDOT' "localpath" into these two.
        std::filesystem::path folder;
        std::string name;
        int32_t encoding = 0;  // the setting "encoding" when the row was made
        // The data fork offset the download request carried, when the caller knows it. The
        // server sends the file from there, so the data is written at exactly that offset: a
        // longer local file is cut back to it first, a shorter one (the bytes in between would
        // be missing) refuses the download. Without it the data is appended at the end.
        std::optional<uint32_t> resumeOffset;
    };

    DownloadJob(Params params, TransferTargets targets);
    ~DownloadJob() override;

    // Where the data is written.
    const std::filesystem::path& LocalPath() const { return m_localPath; }

private:
    enum class Read { Ok, Closed, Silent, Cancelled };

    TransferResult Run() override;
    // Reads exactly `size` bytes (at most kBufferSize) into the buffer's start.
    Read ReceiveExactly(size_t size);
    // Reads and drops `size` bytes.
    Read Skip(uint64_t size);
    TransferResult EndOfRead(Read read, const char* alertText);
    // Opens (creating it, and its folder, if missing) and positions the local file; -1 after
    // posting an alert.
    int OpenLocalFile();
    TransferResult ReceiveData(int fd, uint32_t remaining);

    const Params m_download;
    const std::string m_fileName;
    const std::filesystem::path m_localPath;
    uint8_t m_buffer[kBufferSize];
};

}  // namespace hl
