#pragma once

// Typed bodies of the file commands (listings, folders, information, delete, move and the
// transfer requests) and of what the engine posts for them: listings, their failures, file
// information, transfer grants, queue positions and the progress rows of pending requests.
// Names are UTF-8 beside their wire bytes (hl::WireName); a path's levels that came from a
// listing go back as they came, a typed level is encoded by the engine.

#include "engine/FolderUploadTree.h"
#include "engine/WireName.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hl {

// One entry of a listing, in the server's order.
struct FileEntry {
    WireName name;
    std::string type;       // the four code bytes, up to the first zero byte ("fldr": a folder)
    std::string creator;    // likewise
    uint32_t size = 0;      // bytes of a file, items of a folder
    uint32_t modified = 0;  // seconds since 1970; 0 when the server's layout has no dates
    bool operator==(const FileEntry&) const = default;
};

// --- Commands ---

struct FileListRequest {  // H_FILE_LIST_REQUEST; index 0 is the keep-alive, shown nowhere
    WirePath folder;
    int32_t index = 0;
};
struct NewFolder {  // H_MAKE_FOLDER: `name` (typed, UTF-8) inside `folder`
    WirePath folder;
    std::string name;
};
struct FileInfoRequest {  // H_FILE_INFO_REQUEST
    WirePath path;
};
struct FileDelete {  // H_DELETE_FILE
    WirePath path;
};
struct FileMove {  // H_MOVE_FILE: the item into the folder `destination` (empty: the root)
    WirePath item;
    WirePath destination;
};
struct FileGet {  // MSG_FILE_GET
    WirePath remote;
    std::string localPath;
    uint32_t dataOffset = 0;  // the data fork bytes held already: the server starts there
    bool folder = false;      // the row is a folder: refused, folders go as MSG_FOLDER_GET
};
// A whole folder (210): `localPath` the local folder its items go into (its last level the
// folder's name, made safe by whoever writes there).
struct FolderGet {  // MSG_FOLDER_GET
    WirePath remote;
    std::string localPath;
};
struct FilePut {  // MSG_FILE_PUT
    WirePath remote;
    std::string localPath;
    uint32_t resume = 0;  // 1: continue what the server holds
};
// A whole local folder (213): `remote` the folder it becomes. The engine walks the local
// folder (FolderUploadTree) for the request's size and item count.
struct FolderPut {  // MSG_FOLDER_PUT
    WirePath remote;
    std::string localPath;
};

// A file's preview (MSG_PREVIEW_GET): `token` is the asker's, handed back with the grant or
// the failure.
struct PreviewGet {
    WirePath remote;
    uint32_t token = 0;
};

// --- Events ---

struct FileList {       // H_FILE_LIST_RECEIVED
    int32_t index = 0;  // the request's
    std::vector<FileEntry> entries;
    bool dated = false;  // the entries carry their dates (the extended layout)
};
// A listing the server refused, or left unanswered. Not posted for the keep-alive (index 0).
struct FileListFailed {  // MSG_FILE_LIST_FAILED
    int32_t index = 0;
    std::string text;  // the server's reason, "" when it gave none
};
// MSG_FILE_INFO_RECEIVED: the window's title and its whole text, and the same field by field
// for a reader that is not a person.
struct FileInfo {
    std::string title;
    std::string text;
    std::string name;  // UTF-8
    std::string type;
    std::string creator;
    uint64_t size = 0;
    std::optional<int64_t> created;   // seconds since 1970, when the server gave a date
    std::optional<int64_t> modified;  // likewise
    std::string comment;              // UTF-8, the server's line breaks kept
};

enum class GrantKind : uint8_t { FileDownload, FolderDownload, FileUpload, FolderUpload };

// MSG_DOWNLOAD_GRANTED, MSG_FOLDER_DOWNLOAD_GRANTED, MSG_UPLOAD_GRANTED and
// MSG_FOLDER_UPLOAD_GRANTED, to the transfer list window.
struct TransferGrant {
    GrantKind kind = GrantKind::FileDownload;
    uint32_t task = 0;  // the request's transaction id: its progress row
    std::string localPath;
    std::string remotePath;  // wire levels joined by the path separator
    std::string address;
    uint16_t port = 0;  // the control port; transfers use port + 1
    // The pinned certificate the transfer connection must show; "" without TLS.
    std::string tlsFingerprint;
    uint32_t ref = 0;
    uint32_t queue = 0;
    // A file download's: field 108 cut to 32 bits (the connection's bytes, headers included;
    // never the file's size); a file upload's: the bytes the server holds already; else 0.
    uint32_t size = 0;
    // Downloads: field 108 in full. Folder uploads: the request's field 108.
    uint64_t transferSize = 0;
    std::optional<uint64_t> fileSize;  // file downloads: field 207, when the server sent it
    uint32_t dataOffset = 0;           // file downloads: where the request asked to start
    uint32_t items = 0;                // folders: field 220
    // Folder uploads: the walk of the local folder.
    std::vector<FolderUploadTree::Entry> entries;
    std::vector<FolderUploadTree::LeftOut> leftOut;

    bool IsDownload() const
    {
        return kind == GrantKind::FileDownload || kind == GrantKind::FolderDownload;
    }
};

// MSG_PREVIEW_GRANTED: where to fetch a preview's bytes. A server that honours the preview
// option sends the bare data fork (field 108 its length); one that does not sends the whole
// flattened file, and 108 then counts its headers too.
struct PreviewGrant {
    uint32_t token = 0;
    uint32_t ref = 0;
    uint32_t queue = 0;
    uint64_t transferSize = 0;         // field 108
    std::optional<uint64_t> fileSize;  // field 207, when the server sent it
    std::string address;
    uint16_t port = 0;  // the control port; transfers use port + 1
    std::string tlsFingerprint;
};

// MSG_PREVIEW_FAILED: the server refused the preview (its text) or did not answer.
struct PreviewFailed {
    uint32_t token = 0;
    std::string text;
};

struct QueuePosition {  // MSG_QUEUE_POSITION: a granted transfer's place in the server's queue
    uint32_t ref = 0;
    uint32_t queue = 0;
};

// Progress rows of pending requests, by the request's transaction id (transfer list window).
struct TaskAdd {  // MSG_TASK_ADD
    std::string label;
    uint32_t task = 0;
    int32_t type = 0;  // kEngineTaskType
};
struct TaskUpdate {  // MSG_TASK_UPDATE
    uint32_t task = 0;
    int32_t value = 0;
};
struct TaskSetMax {  // MSG_TASK_SET_MAX
    uint32_t task = 0;
    int32_t max = 0;
};
struct TaskRemove {  // MSG_TASK_REMOVE
    uint32_t task = 0;
};

}  // namespace hl
