#include "transfer/UploadFileSender.h"

#include "transfer/FileTypeCode.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hl {

namespace {

// The socket's failures (the connection is gone) as opposed to the file's.
bool IsConnectionError(int error)
{
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ECANCELED ||
           error == ETIMEDOUT;
}

}  // namespace

UploadFileSender::UploadFileSender(kit::NetEndpoint& endpoint, std::chrono::milliseconds limit)
    : m_endpoint(endpoint), m_limit(limit)
{
}

TransferCodec::UploadInfo UploadFileSender::InfoOf(int fd, const std::filesystem::path& path,
                                                   std::string_view name)
{
    TransferCodec::UploadInfo info;
    info.type = FileTypeCode::ForFile(path);
    info.name = name;
    struct statx times {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MTIME | STATX_BTIME, &times) == 0) {
        info.modified = HotlineDateFromUnix(times.stx_mtime.tv_sec);
        // A file system that keeps no birth time: the file is as old as its content.
        info.created = HotlineDateFromUnix(
            (times.stx_mask & STATX_BTIME) != 0 ? times.stx_btime.tv_sec : times.stx_mtime.tv_sec);
    }
    return info;
}

ssize_t UploadFileSender::SendPiece(int fd, off_t* at, size_t size, bool* sendFailed,
                                    int* readError)
{
    if (m_sendfile) {
        const ssize_t n = m_endpoint.SendFromFile(fd, at, size, m_limit);
        if (n >= 0) return n;
        const int error = m_endpoint.Error();
        if (IsConnectionError(error) || !m_endpoint.IsConnected()) {
            *sendFailed = true;
            return -1;
        }
        // A file system without sendfile support: read and send instead.
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
            *readError = error;
            return -1;
        }
        m_sendfile = false;
    }
    if (m_buffer.empty()) m_buffer.resize(kPieceSize);
    ssize_t n = 0;
    do {
        n = pread(fd, m_buffer.data(), std::min(size, m_buffer.size()), *at);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) *readError = errno;
        return n;
    }
    // One send takes the whole piece, or fails.
    if (m_endpoint.Send(m_buffer.data(), size_t(n), m_limit) != n) {
        *sendFailed = true;
        return -1;
    }
    *at += n;
    return n;
}

}  // namespace hl
