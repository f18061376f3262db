#pragma once

#include "transfer/TransferCodec.h"
#include "transfer/TransferJob.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace hl {

// A granted upload ('MUPT'): sends the "HTXF" request, the object head (two forks announced; an
// "INFO" fork with the file's name, type, creator and dates; the "DATA" fork header) and the
// local file from the offset the server already holds to its end, in pieces of at most 65,551
// bytes. The local file is only read.
//
// A file whose size, or whose rest after the offset, does not fit the protocol's 32-bit
// lengths is refused with an alert before any byte is sent; so is an offset beyond the end of
// the file.
class UploadJob final : public TransferJob {
public:
    // The read buffer, and so the largest piece sent at once.
    static constexpr size_t kBufferSize = 65551;

    struct Params : TransferJob::Params {
        std::filesystem::path localPath;  // the file to send, used as it is
        // The name the "INFO" fork carries: the same bytes as the request's field 201 (the last
        // level of 'MUPT' "remotepath"). Empty: the local file's name.
        std::string name;
        // 'MUPT' "size": the bytes of the file the server already holds; sending starts there.
        uint32_t offset = 0;
        // Where "sock5" comes from. True (the program): read from the settings file at
        // settingsFile (empty: the store's own file), and the upload fails with "Could not
        // open Kobaltrine setting file" when that cannot be opened. False (the terminal
        // client, which has no file of its own to trust): from the settings store, like a
        // download. The firewall's address and login always come from the store.
        bool readSock5FromFile = true;
        std::filesystem::path settingsFile;
    };

    UploadJob(Params params, TransferTargets targets);
    ~UploadJob() override;

private:
    TransferResult Run() override;
    // -1 after posting an alert.
    int OpenLocalFile(uint32_t* remaining);
    TransferResult SendData(int fd, uint32_t remaining);
    // The "INFO" fork's facts of the open file.
    TransferCodec::UploadInfo InfoOf(int fd) const;

    const Params m_upload;
    const std::string m_name;  // what the "INFO" fork names
    uint8_t m_buffer[kBufferSize];
};

}  // namespace hl
