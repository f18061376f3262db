#pragma once

#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"
#include "FakeTransferQuirks.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kobtest {

// Downloads and uploads for the fake server, whole: it answers a download (202), upload (203)
// or folder upload (213) request on the control connection as its quirks say, then serves the
// transfer on the server's transfer port (port + 1) and keeps what was uploaded. Files are known by
// their name alone (field 201). Built from the protocol's tables with the fake server's own codec,
// never the client's. Every wait is bounded. Thread-safe: one transfer is served at a time, so that
// sessions on several threads never take each other's transfer connections.
//
//   FakeTransferService files(server, {.wholeLengthOnResume = true});
//   files.AddFile("hello.txt", "Hello, world!");
//   auto request = client->ReadTransactionOfType(hl::TRAN_FILE_GET);
//   files.Serve(*client, *request);
class FakeTransferService {
public:
    static constexpr const char* kExistsText = "File already exists.";

    // What an upload's transfer connection carried.
    struct Upload {
        std::string request;     // the 16 bytes of "HTXF"
        uint16_t forkCount = 0;  // what the object header announced
        std::string info;        // the "INFO" fork's data
        std::string data;        // the "DATA" fork's data
        bool complete = false;   // the data and every announced fork arrived
        // From the "INFO" fork.
        std::string type, creator, name;
        WireBytes created, modified;  // the 8-byte date records
    };

    // What a folder upload's transfer connection carried. Paths are the folder's name (field
    // 201) and the item's levels, "/" between them.
    struct FolderUpload {
        std::string request;               // the 16 bytes of "HTXF"
        std::vector<std::string> items;    // each item's path as it came, a folder's ending in "/"
        std::vector<std::string> skipped;  // files the server held whole
        std::map<std::string, std::string> sent;    // a file's path: the data its object carried
        std::map<std::string, uint32_t> resumedAt;  // a file's path: where the resume began
        bool complete = false;  // every announced item arrived and the client closed
    };

    struct Outcome {
        bool answered = false;  // a reply went out on the control connection
        bool granted = false;   // and it granted the transfer
        bool served = false;    // the transfer connection came and was served
        std::optional<Upload> upload;
        std::optional<FolderUpload> folderUpload;
    };

    explicit FakeTransferService(FakeHotlineServer& server, FakeTransferQuirks quirks = {});

    void AddFile(const std::string& name, std::string data);
    // An upload that broke off: the server goes on with it when asked to resume.
    void AddPartial(const std::string& name, std::string data);
    // What the server holds under the name now; nullopt when nothing (partial copies aside).
    std::optional<std::string> File(const std::string& name) const;
    // Folders a folder upload made, by path.
    std::set<std::string> Folders() const;

    // A folder upload (213) stops answering at its item of this index (0 the first): the
    // server reads the item's header, says so to WaitUntilHeld and waits for the client to
    // close.
    void HoldAtItem(size_t index);
    bool WaitUntilHeld(std::chrono::milliseconds limit = FakeHotlineConnection::kWait);
    // The transfer connection of a folder upload of `itemCount` items into the folder `folder`
    // granted with `ref`: asks for each item, makes folders, skips files it holds whole,
    // resumes those it holds in part and takes the rest. Serve calls it for 213; a test of the
    // job alone calls it directly.
    std::optional<FolderUpload> ServeFolderTransfer(uint32_t ref, const std::string& folder,
                                                    uint32_t itemCount);

    Outcome Serve(FakeHotlineConnection& client, const FakeHotlineConnection::Transaction& request);
    // The same with the reply written by `send`, for a server whose connection others write to
    // as well (the sender then takes the connection's lock).
    using Sender = std::function<bool(const WireBuilder&)>;
    Outcome Serve(const FakeHotlineConnection::Transaction& request, const Sender& send);

    // The bytes a download sends for `data` from `offset` on, with the fork length the quirks
    // give; what field 108 then says.
    std::string DownloadObject(const std::string& name, const std::string& data,
                               uint32_t offset) const;

private:
    Outcome ServeDownload(const FakeHotlineConnection::Transaction& request, const Sender& send);
    Outcome ServeUpload(const FakeHotlineConnection::Transaction& request, const Sender& send);
    Outcome ServeFolderUpload(const FakeHotlineConnection::Transaction& request,
                              const Sender& send);
    // One item of a folder upload: false when the connection ends or the server holds.
    bool ServeFolderItem(kit::NetEndpoint& peer, const std::string& folder, size_t index,
                         FolderUpload* upload);
    // An integer field of the width the quirks say.
    void AddInteger(WireBuilder& reply, uint16_t id, uint64_t value) const;

    FakeHotlineServer& m_server;
    const FakeTransferQuirks m_quirks;
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::string> m_partials;
    std::set<std::string> m_folders;
    std::optional<size_t> m_holdAt;
    std::mutex m_heldLock;
    std::condition_variable m_heldChanged;
    bool m_held = false;
    uint32_t m_nextRef = 0x3000;
};

}  // namespace kobtest
