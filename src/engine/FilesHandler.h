#pragma once

#include "engine/ByteOrder.h"
#include "engine/EngineContext.h"
#include "engine/FileMessages.h"

#include <cstdint>
#include <initializer_list>
#include <list>
#include <optional>
#include <span>
#include <string>

namespace hl {

// The server's files: listings (also the keep-alive of servers that refuse 500), folders,
// information, delete and move, and the download and upload requests with their grants and
// queue positions. It owns the listings and transfer requests that wait for their replies.
class FilesHandler {
public:
    // A download or upload request still unanswered after this long is given up: its row goes
    // and the user is told. Some servers never answer a request they cannot serve.
    static constexpr int64_t kTransferReplyLimitSeconds = 30;

    explicit FilesHandler(EngineContext context) : m_context(context) {}

    // Commands.
    void List(const FileListRequest& command);
    void MakeFolder(const NewFolder& command);
    void Info(const FileInfoRequest& command);
    void Delete(const FileDelete& command);
    void Move(const FileMove& command);
    void Get(const FileGet& command);
    void GetFolder(const FolderGet& command);
    void Put(const FilePut& command);
    void PutFolder(const FolderPut& command);

    // Replies: 200 (a listing, or its refusal with the server's text), 206, and the grants of
    // 202, 203, 210 and 213; the pushed 211.
    void ReceiveList(std::span<const uint8_t> transaction);
    void ReceiveListFailure(uint32_t id, const std::string& text);
    void ReceiveInfo(std::span<const uint8_t> transaction);
    void ReceiveGrant(std::span<const uint8_t> transaction);
    void ReceiveQueuePosition(std::span<const uint8_t> transaction);

    // Pending requests, under the list lock.
    void Clear();
    size_t PendingEntryCount() const;
    void DropPending(const HLTASK& task);
    // The listing index request `id` waited with, taking its entry; nullopt when none waits.
    std::optional<int32_t> TakePendingListing(uint32_t id);
    bool IsTransferPending(uint32_t id) const;
    // Gives up the transfer requests that waited longer than kTransferReplyLimitSeconds.
    void ExpireTransferRequests();

private:
    struct PendingListing {
        uint32_t id;
        int32_t index;
    };
    // A download or upload request that waits for its grant.
    struct PendingTransfer {
        uint32_t id;
        std::string localPath;
        std::string remotePath;  // wire
        std::string shownName;   // its last level, UTF-8
        bool download;
        uint32_t dataOffset;  // what a download asked to start from
        int64_t sentAt = 0;   // engine clock seconds when the request went out
        bool folder = false;  // a whole folder (210, 213)
        // A folder upload's walk, handed on with its grant.
        std::vector<FolderUploadTree::Entry> entries = {};
        std::vector<FolderUploadTree::LeftOut> leftOut = {};
        uint64_t transferSize = 0;
    };

    // The shown name of a path's last level ("" for the root): its text, else its bytes
    // decoded.
    std::string ShownName(const WirePath& path) const;
    // The wire form of a path, levels joined by the path separator; nullopt (and the user is
    // told) when a typed level's wire form holds the separator, which would name another item.
    std::optional<std::string> WireOf(const WirePath& path, uint16_t type) const;
    // Sends a file or folder request with its progress row (`label`), waiting for its grant:
    // progress 2 before the send, then each of `afterSend`.
    void SendTransferRequest(const Bytes& request, PendingTransfer pending, const char* label,
                             std::initializer_list<int32_t> afterSend);
    std::optional<PendingTransfer> TakePendingTransfer(uint32_t id);
    TransferGrant GrantOf(GrantKind kind, const PendingTransfer& pending) const;
    void PostGrant(uint32_t what, TransferGrant grant) const;

    EngineContext m_context;
    std::list<PendingListing> m_listings;
    std::list<PendingTransfer> m_transfers;
};

}  // namespace hl
