#pragma once

#include "FakeHotlineConnection.h"
#include "FakeHotlineServer.h"
#include "FakeTransferQuirks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kobtest {

// Downloads and uploads for the fake server, whole: it answers a download (202) or upload
// (203) request on the control connection as its quirks say, then serves the transfer on the
// server's transfer port (port + 1) and keeps what was uploaded. Files are known by their name
// alone (field 201). Built from the protocol's tables with the fake server's own codec, never
// the client's. Every wait is bounded. Thread-safe: one transfer is served at a time, so that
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

    struct Outcome {
        bool answered = false;  // a reply went out on the control connection
        bool granted = false;   // and it granted the transfer
        bool served = false;    // the transfer connection came and was served
        std::optional<Upload> upload;
    };

    explicit FakeTransferService(FakeHotlineServer& server, FakeTransferQuirks quirks = {});

    void AddFile(const std::string& name, std::string data);
    // An upload that broke off: the server goes on with it when asked to resume.
    void AddPartial(const std::string& name, std::string data);
    // What the server holds under the name now; nullopt when nothing (partial copies aside).
    std::optional<std::string> File(const std::string& name) const;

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
    // An integer field of the width the quirks say.
    void AddInteger(WireBuilder& reply, uint16_t id, uint64_t value) const;

    FakeHotlineServer& m_server;
    const FakeTransferQuirks m_quirks;
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::string> m_partials;
    uint32_t m_nextRef = 0x3000;
};

}  // namespace kobtest
