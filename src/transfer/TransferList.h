#pragma once

#include "transfer/TransferManager.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hl {

// The server a kept transfer belongs to: enough to connect to it again (never its password:
// that stays in the bookmark or the keyring) and the name the user knows it by.
struct TransferServer {
    std::string address;
    uint16_t port = 0;
    std::string login;
    bool tls = false;
    std::string name;  // a bookmark's name, the server's own name, or "address:port"

    bool Known() const { return !address.empty() && port != 0; }
    // The same session's server: the name is only what it is shown as.
    bool SameAs(const TransferServer& other) const
    {
        return address == other.address && port == other.port && login == other.login;
    }
    std::string Shown() const { return name.empty() ? address + ":" + std::to_string(port) : name; }
    bool operator==(const TransferServer&) const = default;
};

// One row of the transfer list as it is kept across a restart.
struct SavedTransfer {
    enum class State : int32_t { Paused = 0, Finished = 1 };

    TransferManager::Kind kind = TransferManager::Kind::FileDownload;
    State state = State::Paused;
    TransferServer server;
    std::string remotePath;   // wire levels joined by the path separator, as the grant had it
    std::string localPath;    // the request's local path
    std::string openPath;     // the file or folder the row names on this machine
    std::string remoteShown;  // UTF-8, "/a/b"
    std::string label;        // UTF-8
    uint64_t size = 0;        // the file's or folder's bytes, 0 when not known
    uint64_t done = 0;        // of those, moved when it was kept
    int32_t encoding = 0;     // the setting "encoding" of the row

    bool IsDownload() const
    {
        return kind == TransferManager::Kind::FileDownload ||
               kind == TransferManager::Kind::FolderDownload;
    }
    bool IsFolder() const
    {
        return kind == TransferManager::Kind::FolderDownload ||
               kind == TransferManager::Kind::FolderUpload;
    }
    bool operator==(const SavedTransfer&) const = default;
};

// The transfer list's file in the data folder: a small versioned file, replaced whole
// (written beside it, synced and renamed over it), so that a crash leaves the old list or the
// new one. A file that cannot be read as a list is moved aside (kDamagedSuffix) rather than
// written over, and the list starts empty.
class TransferList {
public:
    static constexpr const char* kFileName = "Transfers";
    static constexpr const char* kDamagedSuffix = ".damaged";
    static constexpr int32_t kVersion = 1;

    // UserDataDir()/kFileName.
    static std::filesystem::path DefaultPath();

    // False (and *error says why) when the file could not be written; the old one stays.
    static bool Save(const std::filesystem::path& path, const std::vector<SavedTransfer>& list,
                     std::string* error = nullptr);

    struct Loaded {
        std::vector<SavedTransfer> list;
        // Empty when all went well or there was no file; else what to put in the log.
        std::string note;
    };
    static Loaded Load(const std::filesystem::path& path);
};

}  // namespace hl
