// The transfer commands of the terminal client: get and put with resume, the server's queue
// and a progress display.

#include "cli/CliCommands.h"

#include "cli/CliArguments.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPath.h"
#include "cli/CliPrinter.h"
#include "cli/CliProgress.h"
#include "cli/CliText.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "store/HPrefs.h"
#include "transfer/DownloadFileName.h"
#include "transfer/FilePreview.h"
#include "transfer/MemoryDownloadJob.h"
#include "transfer/TransferManager.h"
#include "transfer/TransferMessages.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

namespace fs = std::filesystem;
using CliTable::Exit;

namespace {

// The listing index of the look at what a download names.
constexpr int32_t kKindListIndex = 3;

// The limit for waits that something else is expected to end, such as the job's silence limit or a
// queue deadline. WaitFor gets a finite number, the longest listening time in milliseconds.
std::chrono::milliseconds Forever()
{
    return std::chrono::milliseconds(int64_t(CliArguments::kMaxListenSeconds * 1000));
}

}  // namespace

// The silence limit is set only when the user gave a timeout, so that otherwise the job keeps its
// own. The connection timeout is set in either case.
hl::TransferJobOptions CliCommands::JobOptions() const
{
    hl::TransferJobOptions options;
    if (m_options.timeoutGiven) options.silenceLimit = m_options.timeout;
    options.connectTimeout = m_options.timeout;
    return options;
}

// Works out where the file will land and how much of it is already there, rules out a folder, asks
// the server for the file from that offset, and leaves the rest to RunTransfer.
int CliCommands::Download(CliSession& session, CliPrinter& printer)
{
    const CliText text(m_encoding);
    std::vector<std::string> levels = CliPath::Levels(m_options.path);
    const std::string wireName = text.Wire(levels.back());
    std::error_code error;
    const fs::path folder =
        fs::absolute(m_options.localPath.empty() ? fs::path(".") : fs::path(m_options.localPath),
                     error)
            .lexically_normal();
    const std::string remotePath = CliPath::ToRemote(levels, text);
    const std::string requestPath = hl::DownloadFileName::RequestPath(folder, wireName);
    // A partial file ("name.hpf", or one under the name itself) is continued from its end.
    const fs::path localPath =
        hl::DownloadFileName::TargetOf(requestPath, remotePath, m_encoding).path;
    const uint64_t have = hl::DownloadFileName::HeldFor(localPath);
    // The request carries the offset in 32 bits. Without this check a partial file of 4294967296
    // bytes would be cast to offset 0 and one of 4294967297 to offset 1, so the server would send
    // from the wrong place.
    if (have > std::numeric_limits<uint32_t>::max()) {
        Complain(localPath.string() + " is too large to be continued");
        return int(Exit::Failed);
    }

    // Stays empty when the listing does not show the file; the job then gets no listed size.
    std::optional<uint64_t> listedSize;
    if (NamesAFolder(session, levels, &listedSize)) {
        Complain("\"" + levels.back() + "\" is a folder; get -r downloads a whole folder");
        return int(Exit::Failed);
    }

    const auto grant = Request(
        session,
        kit::Message::Of(MSG_FILE_GET,
                         hl::FileGet{CliPath::Typed(levels), requestPath, uint32_t(have), false}),
        MSG_DOWNLOAD_GRANTED);
    // Request leaves the exit status to return in m_requestExit when it comes back without a
    // grant.
    if (!grant) return m_requestExit;

    hl::TransferJobOptions options = JobOptions();
    options.listedSize = listedSize;
    return RunTransfer(session, printer, *grant, levels.back(), options);
}

// Lists the parent folder and looks the last level up by name. True means a listing said folder;
// false also covers a failed request, a refused listing, a timeout and a name that is not listed,
// so callers go on and let the server decide. The two outputs are written only for an entry found
// that is no folder, and either may be null. The path must have at least one level, since the last
// one is cut off to get the parent.
bool CliCommands::NamesAFolder(CliSession& session, const std::vector<std::string>& levels,
                               std::optional<uint64_t>* listedSize, std::string* listedType)
{
    // A server asked for a folder as a file grants a "file" of the folder's size and then
    // breaks off: the parent's listing tells a folder first.
    const std::vector<std::string> parent(levels.begin(), levels.end() - 1);
    if (!session.Post(kit::Message::Of(
            H_FILE_LIST_REQUEST, hl::FileListRequest{CliPath::Typed(parent), kKindListIndex}))) {
        return false;
    }
    std::optional<hl::FileList> listing;
    bool answered = false;
    // A folder that may not be listed (a drop box) says nothing either way.
    const CliSession::Status status = session.WaitFor([&](const kit::Message& m) {
        // A refusal ends the wait as an answer too, with the listing left empty. The index keeps
        // replies to other listings from being taken for this one.
        if (const auto* failed = m.Body<hl::FileListFailed>();
            m.what == MSG_FILE_LIST_FAILED && failed && failed->index == kKindListIndex) {
            return answered = true;
        }
        const auto* list = m.Body<hl::FileList>();
        if (m.what != H_FILE_LIST_RECEIVED || !list || list->index != kKindListIndex) return false;
        listing = *list;
        return answered = true;
    });
    // Each way of not knowing ends here, without a complaint; the request that follows reports a
    // real trouble with its own words.
    if (status != CliSession::Status::Ok || !answered || !listing) return false;
    for (const hl::FileEntry& entry : listing->entries) {
        if (entry.name.text == levels.back()) {
            if (entry.type == "fldr") return true;
            if (listedSize) *listedSize = entry.size;
            if (listedType) *listedType = entry.type;
            return false;
        }
    }
    return false;
}

// The remote path names the folder to put the file into. The local file's own name is added as its
// last level, so a file cannot be renamed on the way.
int CliCommands::Upload(CliSession& session, CliPrinter& printer)
{
    std::error_code error;
    const fs::path local = fs::absolute(m_options.localPath, error).lexically_normal();
    const std::string name = local.filename().string();
    std::vector<std::string> levels = CliPath::Levels(m_options.path);
    // Whether the server holds a partial copy, and where it ends, is the server's answer: a
    // resume record in its reply. A file of that name is no partial copy.
    const bool resume = m_options.resume;

    levels.push_back(name);
    const auto grant = Request(
        session,
        kit::Message::Of(MSG_FILE_PUT,
                         hl::FilePut{CliPath::Typed(levels), local.string(), resume ? 1u : 0u}),
        MSG_UPLOAD_GRANTED);
    if (!grant) return m_requestExit;

    hl::TransferJobOptions options = JobOptions();
    // The firewall comes from this run's settings, which --socks5 may have changed.
    options.readSock5FromFile = false;
    return RunTransfer(session, printer, *grant, name, options);
}

// The common end of get, put and their folder forms: hands the grant to a transfer manager, waits
// out the server's queue, shows progress until the job ends, and turns the outcome into an exit
// status. Both waits run on the session's own events, so an alert or a lost connection ends them
// as well as the expected message.
int CliCommands::RunTransfer(CliSession& session, CliPrinter& printer, const kit::Message& grant,
                             const std::string& shownName, const hl::TransferJobOptions& options)
{
    auto granted = hl::TransferManager::Grant::FromMessage(grant);
    if (!granted) {
        Complain("the transfer could not start");
        return int(Exit::Transfer);
    }
    // One transfer per run: the manager's local queue never holds it, only the server's.
    hl::TransferManager transfers(m_prefs);
    // The job reports to the session's messenger, which is what lets WaitFor below see its
    // progress and its end.
    const kit::Messenger events = session.Events();
    const hl::TransferManager::Id id =
        transfers.Add(*granted, {events, events, events}, nullptr, options);
    const std::string localPath = transfers.LocalPath(id).string();
    const uint32_t ref = granted->ref;
    // Changed by the queue wait's handler; the loop below runs until it is 0.
    uint32_t queue = granted->queue;
    // The server says when the transfer may start: at queue position 0. A server may keep us
    // there for hours, so only --queue-timeout bounds the wait.
    using Clock = std::chrono::steady_clock;
    // Fixed once, before the loop. A new position wakes the wait but does not start the time over:
    // with 60 seconds given and a move after 50, 10 remain.
    const std::optional<Clock::time_point> queueDeadline =
        m_options.queueTimeout ? std::optional(Clock::now() + *m_options.queueTimeout)
                               : std::nullopt;
    // The loop is entered only with a position above 0, so the first one is announced; after that
    // only a changed position is.
    uint32_t shown = 0;
    while (queue > 0) {
        if (queue != shown) {
            Note("waiting in the server's queue at position " + std::to_string(queue));
            shown = queue;
        }
        auto limit = Forever();
        if (queueDeadline) {
            // Rounded up so that the wait does not end before the deadline: 0.4 ms left become 1
            // ms. A deadline already passed gives 0 or less, and the wait is skipped.
            limit = std::chrono::ceil<std::chrono::milliseconds>(*queueDeadline - Clock::now());
        }
        // Starting from TimedOut sends a passed deadline down the same path as a wait that ran
        // out.
        CliSession::Status status = CliSession::Status::TimedOut;
        if (limit.count() > 0) {
            status = session.WaitFor(
                [&](const kit::Message& m) {
                    const auto* place = m.Body<hl::QueuePosition>();
                    // Positions of other transfers are passed over; the reference number tells
                    // which transfer is meant.
                    if (m.what != MSG_QUEUE_POSITION || !place || place->ref != ref) return false;
                    queue = place->queue;
                    // The manager hears each position, 0 included, before the loop looks at it
                    // again. HasStarted is asked only after that.
                    transfers.SetServerQueue(id, queue);
                    return true;
                },
                limit);
        }
        if (status == CliSession::Status::TimedOut && queueDeadline) {
            Complain("gave up after " + CliSession::SecondsText(*m_options.queueTimeout) +
                     " seconds in the server's queue (--queue-timeout), still at position " +
                     std::to_string(queue));
            return int(Exit::Timeout);
        }
        // Reached on an alert, a lost connection or a signal, and also when a wait without a queue
        // deadline runs out.
        if (status != CliSession::Status::Ok) return Report(status, session);
    }

    // Progress is written to standard error, so that is the stream tested and measured; standard
    // output may be redirected without changing the display. A width that cannot be read, or is
    // reported as 0, becomes 80.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    winsize size{};
    const size_t columns =
        terminal && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col
                                                                                    : 80;
    CliProgress progress(m_err, terminal, shownName, columns);
    // Keeps a copy of the final message, since the result and the byte count are read after the
    // wait is over.
    std::optional<kit::Message> ended;
    if (!transfers.HasStarted(id)) {
        Complain("the transfer could not start");
        return int(Exit::Transfer);
    }
    Step("transfer " + std::to_string(ref) + " started: " + localPath);
    // The job's own silence limit bounds the wait.
    const CliSession::Status status = session.WaitFor(
        [&](const kit::Message& m) {
            switch (m.what) {
                case hl::MSG_TRANSFER_STATUS:
                    // With quiet set, progress messages are still taken, just not shown, and the
                    // wait goes on.
                    if (!m_options.quiet) progress.Status(m.GetString("text"));
                    break;
                case hl::MSG_TRANSFER_ADVANCE:
                    if (!m_options.quiet) {
                        progress.Advance(uint64_t(m.GetInt64("done")),
                                         uint64_t(m.GetInt64("total")));
                    }
                    break;
                case hl::MSG_TRANSFER_ENDED:
                    ended = m;
                    return true;
                default:
                    break;
            }
            return false;
        },
        Forever());
    // Closes the progress display before a complaint or result is printed, whichever way the wait
    // ended.
    progress.Finish();
    if (status != CliSession::Status::Ok) {
        // The job may still be running when the session's side ended the wait, so it is cancelled
        // before the reason is reported.
        transfers.Cancel(id);
        const int exit = Report(status, session);
        // Whatever alert ended the transfer, it failed; a timeout or a lost connection says
        // more than that.
        return exit == int(Exit::Refused) || exit == int(Exit::Failed) ? int(Exit::Transfer) : exit;
    }
    transfers.Ended(*ended);
    // The number comes from a message; one that matches no case leaves the switch and is reported
    // as a failure below.
    switch (hl::TransferResult(ended->GetInt32("result"))) {
        case hl::TransferResult::Done:
            printer.TransferDone(granted->IsDownload(), localPath,
                                 uint64_t(ended->GetInt64("bytes")));
            return 0;
        // Nothing had to be fetched in this case and the next. Both count as success and are
        // printed as downloads of 0 bytes, with the reason.
        case hl::TransferResult::Empty:
            printer.TransferDone(true, localPath, 0, CliPrinter::Nothing::Empty);
            return 0;
        case hl::TransferResult::Complete:
            printer.TransferDone(true, localPath, 0, CliPrinter::Nothing::Complete);
            return 0;
        case hl::TransferResult::Silent:
            Complain("the server sent nothing for too long; what arrived is kept");
            return int(Exit::Timeout);
        case hl::TransferResult::Cancelled:
            Complain("the transfer was cancelled");
            return int(Exit::Transfer);
        case hl::TransferResult::Failed:
        case hl::TransferResult::Broken:
            break;
    }
    // The job's alert said why; it normally ends the wait before this.
    Complain("the transfer failed");
    return int(Exit::Transfer);
}

// Fetches a file into memory and prints it if it proves to be text. The size is checked twice,
// against the listing and against the grant, so that a large file is refused before a transfer
// starts. A folder, a file too large and binary data share the exit status NotText.
int CliCommands::Cat(CliSession& session, CliPrinter& printer)
{
    const std::vector<std::string> levels = CliPath::Levels(m_options.path);
    const std::string& name = levels.back();
    std::optional<uint64_t> listedSize;
    std::string type;
    // The listed type is kept as well: the preview is given it later to judge the content. It
    // stays empty when the listing did not show the file.
    if (NamesAFolder(session, levels, &listedSize, &type)) {
        Complain("\"" + name + "\" is a folder; cat prints text files");
        return int(Exit::NotText);
    }
    const auto tooLarge = [&](uint64_t size) {
        Complain("\"" + name + "\" is " + std::to_string(size) + " bytes, more than the " +
                 std::to_string(hl::FilePreview::kMostBytes) + " cat prints");
        return int(Exit::NotText);
    };
    // Spares the server a request; without a listed size the grant's sizes decide.
    if (listedSize && *listedSize > hl::FilePreview::kMostBytes) return tooLarge(*listedSize);

    const auto granted = Request(
        session, kit::Message::Of(MSG_PREVIEW_GET, hl::PreviewGet{CliPath::Typed(levels), 1}),
        MSG_PREVIEW_GRANTED);
    if (!granted) return m_requestExit;
    const auto* grant = granted->Body<hl::PreviewGrant>();
    if (!grant) {
        Complain("the server's answer said nothing");
        return int(Exit::Failed);
    }
    // The file's own size is preferred and the transfer's stands in when the grant does not tell
    // it. The two can differ, so the transfer is held to a limit of its own as well.
    const uint64_t size = grant->fileSize.value_or(grant->transferSize);
    if (size > hl::FilePreview::kMostBytes || grant->transferSize > hl::FilePreview::kMostFetched)
        return tooLarge(size);

    std::vector<uint8_t> fetched;
    // With nothing to transfer no job is started, and the preview below is made from empty data.
    if (grant->transferSize > 0) {
        // No transfer manager is involved here, so the job's parameters are filled in from the
        // grant by hand. Limits that JobOptions left unset keep the defaults of Params.
        hl::TransferJob::Params params;
        params.address = grant->address;
        params.port = grant->port;
        params.ref = grant->ref;
        params.settings = m_prefs;
        params.tlsFingerprint = grant->tlsFingerprint;
        const hl::TransferJobOptions options = JobOptions();
        if (options.silenceLimit) params.silenceLimit = *options.silenceLimit;
        if (options.connectTimeout) params.connectTimeout = *options.connectTimeout;
        // Its alerts end the wait with their words, as a transfer's do.
        const kit::Messenger events = session.Events();
        hl::MemoryDownloadJob job(params, uint32_t(grant->transferSize),
                                  size_t(hl::FilePreview::kMostFetched), {{}, events, events});
        if (!job.Start()) {
            Complain("the transfer could not start");
            return int(Exit::Transfer);
        }
        Step("transfer " + std::to_string(grant->ref) + " started into memory");
        // Set by the handler only when the job ends. After a wait that ended well it holds a
        // value.
        std::optional<hl::TransferResult> result;
        const CliSession::Status status = session.WaitFor(
            [&](const kit::Message& m) {
                // Only the end matters; a file this small gets no progress display.
                if (m.what != hl::MSG_TRANSFER_ENDED) return false;
                result = hl::TransferResult(m.GetInt32("result"));
                return true;
            },
            Forever());
        if (status != CliSession::Status::Ok) {
            // The job lives in this block and is stopped before the reason is reported. As in
            // RunTransfer, a refusal or general failure becomes the transfer status, while other
            // statuses pass through.
            job.Cancel();
            const int exit = Report(status, session);
            return exit == int(Exit::Refused) || exit == int(Exit::Failed) ? int(Exit::Transfer)
                                                                           : exit;
        }
        if (result == hl::TransferResult::Silent) {
            Complain("the server sent nothing for too long");
            return int(Exit::Timeout);
        }
        // Stricter than RunTransfer: only Done will do, since there is no local file that could
        // already be complete.
        if (result != hl::TransferResult::Done) {
            Complain("the transfer failed");
            return int(Exit::Transfer);
        }
        fetched = job.TakeBytes();
    }
    // The content, and not just the listed type, goes into the decision. The type and the
    // session's encoding are passed along with the bytes.
    const hl::FilePreview::Content content = hl::FilePreview::Read(
        hl::FilePreview::DataOf(std::move(fetched), grant->fileSize), type, m_encoding);
    if (content.kind != hl::FilePreview::Kind::Text) {
        Complain("\"" + name + "\" is not text (" +
                 (content.kind == hl::FilePreview::Kind::Image
                      ? "a " + content.imageFormat + " picture"
                      : std::string("binary data")) +
                 "); cat prints text files");
        return int(Exit::NotText);
    }
    printer.FileText(name, content.text);
    return 0;
}
