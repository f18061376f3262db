#pragma once

#include "kit/NetEndpoint.h"
#include "transfer/TransferCodec.h"

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace hl {

// What an upload sends of a local file: its "INFO" fork facts, and its bytes in pieces straight
// from the file to the socket (sendfile; read and send where the file system cannot). Every
// send is bounded by the transfer's silence limit.
class UploadFileSender {
public:
    // The most sent in one go, and the read buffer's size where sendfile cannot be used.
    static constexpr size_t kPieceSize = 1024 * 1024;

    UploadFileSender(kit::NetEndpoint& endpoint, std::chrono::milliseconds limit);

    // The "INFO" fork's facts of the open file `fd` found at `path`, named `name` (wire bytes
    // that must outlive the result).
    static TransferCodec::UploadInfo InfoOf(int fd, const std::filesystem::path& path,
                                            std::string_view name);

    // Sends up to `size` bytes of the file from `*at` on and moves `*at` past them: the count,
    // 0 at the file's end, -1 with *sendFailed telling a broken connection from a failed read
    // (whose error it puts in *readError).
    ssize_t SendPiece(int fd, off_t* at, size_t size, bool* sendFailed, int* readError);

private:
    kit::NetEndpoint& m_endpoint;
    const std::chrono::milliseconds m_limit;
    bool m_sendfile = true;         // false once the file system has refused it
    std::vector<uint8_t> m_buffer;  // for reading and sending without sendfile
};

}  // namespace hl
