#pragma once

#include "engine/EngineClock.h"
#include "engine/FolderUploadTree.h"
#include "kit/FourCC.h"
#include "kit/Message.h"
#include "kit/Messenger.h"
#include "transfer/TransferJob.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HSetting;

namespace hl {

// What the manager says it did, to its observer. Posted from the thread that calls the manager
// (the owner's), while the call runs; each carries "id" int64 and "pointer" (the tag given to
// Add, for lookup only).
//   MSG_TRANSFER_QUEUED   'TMQU'  waits in the local queue for the transfers before it
//   MSG_TRANSFER_DELAYED  'TMDL'  "due_ms" int64: to start once the pause after the one before
//                                 it has passed (on the manager's clock)
//   MSG_TRANSFER_STARTED  'TMGO'  its job's thread runs
constexpr uint32_t MSG_TRANSFER_QUEUED = kit::FourCC("TMQU");
constexpr uint32_t MSG_TRANSFER_DELAYED = kit::FourCC("TMDL");
constexpr uint32_t MSG_TRANSFER_STARTED = kit::FourCC("TMGO");

// What the terminal client sets differently from the windows.
struct TransferJobOptions {
    std::optional<std::chrono::milliseconds> silenceLimit;
    std::optional<std::chrono::milliseconds> connectTimeout;
    bool readSock5FromFile = true;       // uploads: the firewall from the settings file
    bool reportLeftOut = true;           // folder uploads: the job alerts the items left out
    std::optional<uint64_t> listedSize;  // file downloads: the size the listing gave
};

// The transfers granted on this machine: the local queue ("queue_download": one download at a
// time, each after a pause), the server's queue position, building each job from its grant,
// and cancelling. The windows and the terminal client only show what it reports.
//
// Order is the order of Add. An upload never waits in the local queue but counts as a
// transfer the downloads wait for. Every call belongs to one thread (the owner's); the jobs
// run on threads of their own and post to the targets given with each transfer, their 'MTRC'
// carrying kIdField, which the owner hands back through Ended.
class TransferManager {
public:
    using Id = int64_t;  // 0 is none; never reused
    // 'MTRC' of a managed transfer carries its id under this name.
    static constexpr const char* kIdField = "transfer_id";
    // The pause between the end of a transfer and the start of the next queued one.
    static constexpr int64_t kNextStartDelayMs = 1000;

    enum class Kind { FileDownload, FolderDownload, FileUpload, FolderUpload };

    // A granted transfer, read once from the engine's grant ('MDOT', 'MUPT', 'MDFO', 'MUFO').
    struct Grant {
        Kind kind = Kind::FileDownload;
        std::string address;
        uint16_t port = 0;
        std::string tlsFingerprint;
        uint32_t ref = 0;
        int32_t task = 0;
        std::string localPath;
        std::string remotePath;
        uint32_t size = 0;                             // see hl::TransferGrant::size
        uint32_t queue = 0;                            // the server's queue position
        std::optional<uint64_t> transferSize;          // downloads: field 108 in full
        std::optional<uint64_t> fileSize;              // file downloads: field 207
        std::optional<uint32_t> resumeOffset;          // file downloads: the data offset
        uint32_t items = 0;                            // folder downloads: field 220
        std::vector<FolderUploadTree::Entry> entries;  // folder uploads: the walk
        std::vector<std::string> leftOut;

        bool IsDownload() const
        {
            return kind == Kind::FileDownload || kind == Kind::FolderDownload;
        }
        bool IsFolder() const { return kind == Kind::FolderDownload || kind == Kind::FolderUpload; }
        // Nothing for a message that is no grant.
        static std::optional<Grant> FromMessage(const kit::Message& message);
    };

    // settings: "queue_download" (read at each decision), "encoding" (read as a transfer is
    // added) and the jobs' firewall settings; null: no local queue, no encoding, direct
    // connections. Must outlive the manager. observer: the reports above.
    explicit TransferManager(const HSetting* settings, kit::Messenger observer = {},
                             std::shared_ptr<const EngineClock> clock = EngineClock::System());
    // Stops every job quietly (no 'MTRC').
    ~TransferManager();
    TransferManager(const TransferManager&) = delete;
    TransferManager& operator=(const TransferManager&) = delete;

    void SetClock(std::shared_ptr<const EngineClock> clock) { m_clock = std::move(clock); }

    // The name a transfer's row shows: a download's as it is written here, an upload's local
    // file or folder name.
    static std::string ShownName(const Grant& grant, int32_t encoding);
    // Where the transfer reads or writes on this machine.
    static std::filesystem::path LocalPathOf(const Grant& grant, int32_t encoding);
    // The job that runs the grant; it posts to targets and reports `tag` in 'MTRC'.
    static std::unique_ptr<TransferJob> BuildJob(const Grant& grant, int32_t encoding,
                                                 const HSetting* settings,
                                                 const TransferJobOptions& options,
                                                 TransferTargets targets, void* tag);

    // Takes a granted transfer and starts it unless the server's queue or the local one holds
    // it. targets.owner receives its 'MTRC' with kIdField added.
    Id Add(Grant grant, TransferTargets targets, void* tag = nullptr,
           TransferJobOptions options = {});
    // The server's queue position of the transfer; position 0 starts it.
    void SetServerQueue(Id id, uint32_t position);
    // The user stops it: a running job stops at once and its 'MTRC' follows; one that never
    // started posts its own 'MTRC' Cancelled. With the local queue the next one starts now.
    void Cancel(Id id);
    // The owner received this 'MTRC'. Returns the transfer's id and forgets it, or 0 for a
    // report of no transfer held here (a late one). With the local queue the next transfer
    // is due after the pause.
    Id Ended(const kit::Message& ended);
    // Forgets the transfer, stopping its job quietly (no 'MTRC').
    void Remove(Id id);
    void RemoveAll();

    // Starts the delayed transfers whose pause has passed on the clock.
    void StartDue();
    // Delayed transfers still waiting for their pause.
    size_t PendingStarts() const { return m_delayed.size(); }
    // Milliseconds until the first delayed transfer is due (0: now), -1 when none waits.
    int64_t NextDueInMs() const;

    size_t Count() const { return m_entries.size(); }
    bool Holds(Id id) const { return Find(id) != nullptr; }
    bool HasStarted(Id id) const;
    bool IsRunning(Id id) const;
    uint32_t ServerQueue(Id id) const;
    // The job's local file or folder (downloads as they are written).
    std::filesystem::path LocalPath(Id id) const;

private:
    struct Entry {
        Id id = 0;
        Grant grant;
        TransferTargets targets;
        void* tag = nullptr;
        TransferJobOptions options;
        int32_t encoding = 0;
        std::unique_ptr<TransferJob> job;
        bool cancelled = false;  // cancelled before it ever started: it never will
    };
    struct Delayed {
        Id id = 0;
        int64_t dueMs = 0;
    };

    Entry* Find(Id id);
    const Entry* Find(Id id) const;
    // The transfer after this one, or null.
    Entry* Next(Id id);
    // Starts the job, once, and only while the server's queue position is 0.
    void TryStart(Entry& entry);
    bool QueueDownloads() const;
    void Report(uint32_t what, const Entry& entry, int64_t dueMs = -1) const;

    const HSetting* const m_settings;
    const kit::Messenger m_observer;
    std::shared_ptr<const EngineClock> m_clock;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<Delayed> m_delayed;
    Id m_nextId = 1;
};

}  // namespace hl
