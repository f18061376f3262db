#pragma once

#include "transfer/TransferCodec.h"
#include "transfer/TransferJob.h"
#include "transfer/UploadFileSender.h"

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {

// A granted upload ('MUPT'): sends the "HTXF" request, the object head (two forks announced; an
// "INFO" fork with the file's name, type, creator and dates; the "DATA" fork header) and the
// local file from the offset the server already holds to its end, straight from the file to
// the socket (sendfile; read and send in pieces where the file system cannot). The local file
// is only read.
//
// A file whose size, or whose rest after the offset, does not fit the protocol's 32-bit
// lengths is refused with an alert before any byte is sent; so is an offset beyond the end of
// the file.
class UploadJob final : public TransferJob {
public:
    // The most sent in one go, and the read buffer's size where sendfile cannot be used.
    static constexpr size_t kPieceSize = UploadFileSender::kPieceSize;

    struct Params : TransferJob::Params {
        std::filesystem::path localPath;  // the file to send, used as it is
        // The name the "INFO" fork carries: the same bytes as the request's field 201 (the last
        // level of the grant's remote path). Empty: the local file's name.
        std::string name;
        // The grant's size: the bytes of the file the server already holds; sending starts there.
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
    // A send that the server did not take within the silence limit: the alert and the row's
    // status say so, with what had gone by then.
    void ReportSilentServer(const std::string& sentSoFar);

    const Params m_upload;
    const std::string m_name;  // what the "INFO" fork names
    UploadFileSender m_sender;
};

}  // namespace hl
