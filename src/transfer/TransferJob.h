#pragma once

#include "engine/AlertReason.h"
#include "engine/ByteOrder.h"
#include "engine/EngineClock.h"
#include "kit/AlertRequest.h"
#include "kit/Messenger.h"
#include "kit/NetEndpoint.h"
#include "transfer/ProgressPacer.h"
#include "transfer/TransferMessages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class HSetting;

namespace hl {

// Where a job's messages go (TransferMessages.h lists them). The three may be the same
// messenger, and any may be left empty when nobody listens. The job posts from its own thread;
// a target should hand the message on and return (a Qt object's target posts an event; a
// looper's full queue holds the job up to the looper's wait, Cancel included).
struct TransferTargets {
    kit::Messenger row;    // status, label, bar maximum and advances
    kit::Messenger owner;  // 'MTRC' when the job's thread ends
    kit::Messenger app;    // alert requests and the "transfer done" sound
};

// One file transfer on a connection of its own and a thread of its own: the part that the
// download and the upload share. A job runs at most once. Its thread never waits for anyone:
// everything it has to say it posts.
//
//   auto job = std::make_unique<DownloadJob>(params, targets);
//   job->Start();    // spawns the thread ("DownloadThread" / "UploadThread")
//   ...
//   job->Cancel();   // at once: the thread is woken and waited for, 'MTRC' says Cancelled
//
// Destroying a running job cancels it quietly (no 'MTRC'). Start, Cancel and the destructor
// belong to the owner's thread.
class TransferJob {
public:
    struct Params {
        std::string address;  // the server, as the control connection reached it
        uint16_t port = 0;    // the control connection's port; the transfer uses port + 1
        uint32_t ref = 0;     // the server's reference number of this transfer
        int32_t task = 0;     // passed back in 'MTRC'
        void* tag = nullptr;  // passed back in 'MTRC' as "pointer"
        // The settings store: "sock5" and the firewall settings are read from it when the job
        // connects. Null: connect directly. Must outlive the job.
        const HSetting* settings = nullptr;
        // A download ends when the server has sent nothing for this long.
        std::chrono::milliseconds silenceLimit = std::chrono::seconds(120);
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
        // Not empty: the transfer runs over TLS, and the server must show the certificate
        // with this fingerprint, the one its control connection was trusted by.
        std::string tlsFingerprint;
        // Paces the progress posts and times the speed figure. Null: the system clock.
        std::shared_ptr<const EngineClock> clock;
    };

    virtual ~TransferJob();
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;

    // Spawns the thread. False when the job has already been started or was cancelled first.
    bool Start();
    // Stops the transfer at once: the connection is closed (which wakes the thread from any
    // wait) and the thread is waited for, which takes a moment. The thread posts no alert and
    // no sound after this, and ends with 'MTRC' "result" Cancelled. A job that has ended is
    // left alone; a job not started yet will not start. Called on the job's own thread (from
    // a message handler that runs there) it only asks the thread to stop.
    void Cancel();

    bool IsDownload() const { return m_download; }
    bool HasStarted() const { return m_started.load(); }
    // True once the thread has ended, whatever the result.
    bool HasEnded() const { return m_ended.load(); }
    // How the job ended; meaningful once HasEnded().
    TransferResult Result() const { return m_result.load(); }
    const Params& GetParams() const { return m_params; }

protected:
    TransferJob(Params params, TransferTargets targets, bool download, const char* threadName);

    // The transfer itself, on the job's thread. Returns how it ended; the base closes the
    // connection, posts the done sound for Done and then 'MTRC'.
    virtual TransferResult Run() = 0;

    // Every subclass calls this first in its destructor, so that its members outlive the
    // thread that uses them.
    void StopQuietly();

    bool Cancelled() const { return m_cancel.load(); }
    kit::NetEndpoint& Endpoint() { return m_endpoint; }
    const kit::Messenger& Row() const { return m_targets.row; }

    // Connects to address, port + 1, directly or through the SOCKS5 firewall, then over TLS when
    // the params say so. On failure posts the alerts and returns false; `sock5Alert` adds "Could
    // not connect with SOCKS5" after a failed firewall step (the download does, the upload does
    // not).
    bool ConnectTransfer(bool useSocks5, bool sock5Alert);
    // The setting "sock5" from the settings store; false without one.
    bool StoreSaysSocks5() const;
    bool StartTls();
    // How every job but the single upload begins: "Connecting...", the connection (through the
    // firewall when the store says so), "Sending commands..." and `request`. Done when both
    // went; otherwise how the job ends, its alerts posted (`unsent` when the request could
    // not go).
    TransferResult Open(const Bytes& request, bool sock5Alert, const char* unsent);

    enum class Wait { Ready, Silent, Cancelled };
    // Waits until data can be read, for at most the silence limit. Progress held back by the
    // pacing is posted when it falls due during the wait.
    Wait WaitForData();
    enum class Read { Ok, Closed, Silent, Cancelled };
    // Writes all of `data` to the local file: 0, or the error number (ENOSPC for a write that
    // takes nothing).
    static int WriteAll(int fd, const uint8_t* data, size_t size);
    // Reads exactly `size` bytes into `into`, each read waiting as WaitForData does.
    Read ReceiveInto(uint8_t* into, size_t size);
    // After the last byte of an upload: our side ends, and what the server still sends is read
    // and dropped until it closes or `limit` passes. A socket closed for reading answers
    // anything that still arrives (a TLS session ticket, say) with a reset, and a reset drops
    // what is still on its way to the server: the end of the upload.
    enum class End {
        Closed,  // the server closed in order: it read everything
        Spoke,   // the server sent something after the last byte and then went quiet
        Quiet,   // neither a word nor a close within the limit, every byte acknowledged
        Broken,  // a reset, an error, or bytes still unacknowledged: some may be lost
        Cancelled,
    };
    End EndSending(std::chrono::milliseconds limit);

    void PostStatus(const std::string& text);
    // 'MSTT' with a progress text, unless it is the one posted last.
    void PostProgressText(const std::string& text);
    void PostReset(const std::string& label);
    // fileSize: the whole file's length once the run is done (0 when not known).
    void PostMaximum(uint32_t maximum, uint64_t fileSize = 0);
    // The run moves `total` data bytes from now on: starts the progress clock.
    void BeginProgress(uint32_t total);
    // `done` of the run's bytes have moved: 'MUPP' and the progress text, at once for the
    // first bytes and the last, else at most ten times a second (see ProgressPacer).
    void Progress(uint32_t done);
    // Posts progress held back by the pacing, if any (an ending run says where it stopped).
    // A job with progress of its own (a folder's) posts that instead.
    virtual void FlushProgress();
    // When held-back progress falls due: milliseconds from nowMs, 0 now, -1 when none waits.
    virtual int64_t ProgressDueInMs(int64_t nowMs) const { return m_pacer.DueInMs(nowMs); }
    void PostBarColor(int32_t color);
    // Posts an alert request to the application, unless the job was cancelled.
    // Every alert of a transfer is its failure, unless it names another reason.
    void PostAlert(const std::string& title, const std::string& text,
                   kit::AlertKind kind = kit::AlertKind::Stop,
                   AlertReason reason = AlertReason::TransferFailed);

    // What 'MTRC' reports: data bytes moved in this run, and of how many.
    void SetMoved(uint64_t moved) { m_moved = moved; }
    void SetTotal(uint64_t total) { m_total = total; }

private:
    void ThreadMain();
    void PostAdvance(uint32_t bytes, uint32_t done, uint32_t total);
    int64_t NowMs() const { return m_clock->NowMilliseconds(); }

    const Params m_params;
    const TransferTargets m_targets;
    const bool m_download;
    const char* const m_threadName;

    kit::NetEndpoint m_endpoint;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};  // set by the thread itself as it starts
    std::mutex m_controlLock;                   // Start, Cancel and the join against each other
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_quiet{false};
    std::atomic<TransferResult> m_result{TransferResult::Failed};
    uint64_t m_moved = 0;
    uint64_t m_total = 0;
    std::string m_lastProgress;
    const std::shared_ptr<const EngineClock> m_clock;
    ProgressPacer m_pacer;
    uint32_t m_progressTotal = 0;
};

}  // namespace hl
