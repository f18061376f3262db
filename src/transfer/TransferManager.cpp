/*
 * Keeps the transfers in the order they were added and runs each as a TransferJob with its own
 * thread. A grant becomes an entry, which starts at once or waits, either for the server's queue
 * position to reach 0 or, for a download with "queue_download" on, for its turn in the local list.
 * A job's closing message reaches the owner with the transfer's id added; the owner passes it to
 * Ended, which schedules the following entry and removes the ended one. Scheduled entries start
 * only when StartDue is called, and NextDueInMs says when that is worthwhile. Nothing here locks
 * the list, so the calls belong on one thread.
 */
#include "transfer/TransferManager.h"

#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "store/HSetting.h"
#include "transfer/DownloadFileName.h"
#include "transfer/DownloadJob.h"
#include "transfer/FolderDownloadJob.h"
#include "transfer/FolderUploadJob.h"
#include "transfer/UploadJob.h"

#include <algorithm>

namespace hl {

namespace {

// Hands a job's 'MTRC' on to the owner with the transfer's id added.
class OwnerTarget final : public kit::MessageTarget {
public:
    OwnerTarget(kit::Messenger owner, TransferManager::Id id) : m_owner(std::move(owner)), m_id(id)
    {
    }

    // The job posts from its own thread, so this may run there; both members are const and need no
    // lock.
    bool Deliver(kit::Message message) override
    {
        message.AddInt64(TransferManager::kIdField, m_id);
        return m_owner.SendMessage(std::move(message));
    }

private:
    const kit::Messenger m_owner;
    const TransferManager::Id m_id;
};

}  // namespace

std::optional<TransferManager::Grant> TransferManager::Grant::FromMessage(
    const kit::Message& message)
{
    const TransferGrant* body = message.Body<TransferGrant>();
    if (!body) return std::nullopt;
    Grant grant;
    switch (body->kind) {
        case GrantKind::FileDownload:
            grant.kind = Kind::FileDownload;
            break;
        case GrantKind::FolderDownload:
            grant.kind = Kind::FolderDownload;
            break;
        case GrantKind::FileUpload:
            grant.kind = Kind::FileUpload;
            break;
        case GrantKind::FolderUpload:
            grant.kind = Kind::FolderUpload;
            break;
    }
    grant.address = body->address;
    grant.port = body->port;
    grant.tlsFingerprint = body->tlsFingerprint;
    grant.ref = body->ref;
    grant.task = int32_t(body->task);
    grant.localPath = body->localPath;
    grant.remotePath = body->remotePath;
    grant.size = body->size;
    grant.queue = body->queue;
    // Optional parts are copied only for the kinds that BuildJob reads them for; the other kinds
    // keep the defaults.
    if (grant.IsDownload() || grant.kind == Kind::FolderUpload)
        grant.transferSize = body->transferSize;
    if (grant.kind == Kind::FileDownload) {
        grant.fileSize = body->fileSize;
        grant.resumeOffset = body->dataOffset;
    }
    if (grant.kind == Kind::FolderDownload) grant.items = body->items;
    if (grant.kind == Kind::FolderUpload) {
        grant.entries = body->entries;
        for (const FolderUploadTree::LeftOut& item : body->leftOut)
            grant.leftOut.push_back(item.path + ": " + item.reason);
    }
    return grant;
}

TransferManager::TransferManager(const HSetting* settings, kit::Messenger observer,
                                 std::shared_ptr<const EngineClock> clock)
    : m_settings(settings), m_observer(std::move(observer)), m_clock(std::move(clock))
{
}

TransferManager::~TransferManager()
{
    // Destroying the jobs waits for their threads, so none is left running with the settings
    // pointer once the manager is gone.
    RemoveAll();
}

std::string TransferManager::ShownName(const Grant& grant, int32_t encoding)
{
    // A download's name comes from the server in the wire encoding and is shown as the job
    // will write it.
    if (grant.IsDownload()) {
        return DownloadFileName::TargetOf(grant.localPath, grant.remotePath, encoding).name;
    }
    return std::filesystem::path(grant.localPath).filename().string();
}

// Makes the same TargetOf call as BuildJob, so both arrive at the same place for a download.
std::filesystem::path TransferManager::LocalPathOf(const Grant& grant, int32_t encoding)
{
    if (grant.IsDownload()) {
        return DownloadFileName::TargetOf(grant.localPath, grant.remotePath, encoding).path;
    }
    return grant.localPath;
}

// The job is built here but not started. Options left empty keep the defaults of
// TransferJob::Params: 120 seconds of silence and 30 seconds for connecting.
std::unique_ptr<TransferJob> TransferManager::BuildJob(const Grant& grant, int32_t encoding,
                                                       const HSetting* settings,
                                                       const TransferJobOptions& options,
                                                       TransferTargets targets, void* tag)
{
    auto common = [&](TransferJob::Params& p) {
        p.address = grant.address;
        p.port = grant.port;
        p.tlsFingerprint = grant.tlsFingerprint;
        p.ref = grant.ref;
        p.task = grant.task;
        p.tag = tag;
        p.settings = settings;
        if (options.silenceLimit) p.silenceLimit = *options.silenceLimit;
        if (options.connectTimeout) p.connectTimeout = *options.connectTimeout;
    };
    switch (grant.kind) {
        case Kind::FolderDownload: {
            FolderDownloadJob::Params p;
            common(p);
            p.size = grant.transferSize.value_or(grant.size);
            p.itemCount = grant.items;
            p.encoding = encoding;
            // The folder keeps its name below the download folder, made safe as a file's is.
            p.folder = DownloadFileName::TargetOf(grant.localPath, grant.remotePath, encoding).path;
            return std::make_unique<FolderDownloadJob>(std::move(p), std::move(targets));
        }
        case Kind::FolderUpload: {
            FolderUploadJob::Params p;
            common(p);
            p.folder = grant.localPath;
            p.entries = grant.entries;
            if (options.reportLeftOut) p.leftOut = grant.leftOut;
            // The downloads fall back to grant.size when there is no transferSize; here an absent
            // one counts as 0.
            p.size = grant.transferSize.value_or(0);
            return std::make_unique<FolderUploadJob>(std::move(p), std::move(targets));
        }
        case Kind::FileDownload: {
            DownloadJob::Params p;
            common(p);
            p.size = grant.transferSize.value_or(grant.size);
            p.fileSize = grant.fileSize;
            p.encoding = encoding;
            p.resumeOffset = grant.resumeOffset;
            p.listedSize = options.listedSize;
            const auto target =
                DownloadFileName::TargetOf(grant.localPath, grant.remotePath, encoding);
            // The file download gets the folder and the name in its wire form separately, with the
            // encoding beside them, where the folder download gets one finished path.
            p.folder = target.folder;
            p.name = target.wireName;
            return std::make_unique<DownloadJob>(std::move(p), std::move(targets));
        }
        case Kind::FileUpload: {
            UploadJob::Params p;
            common(p);
            p.localPath = grant.localPath;
            // The "INFO" fork names the file as the request's field 201 did.
            const auto levels = SplitPath(grant.remotePath, kFilePathSeparator);
            if (!levels.empty()) p.name = std::string(levels.back());
            // Where the server's resume record says its copy ends; without one, from the start.
            p.offset = grant.size;
            p.readSock5FromFile = options.readSock5FromFile;
            return std::make_unique<UploadJob>(std::move(p), std::move(targets));
        }
    }
    // Reached only by a kind that has no case above. TryStart uses the result without a test, so a
    // new Kind needs its own case here.
    return nullptr;
}

TransferManager::Id TransferManager::Add(Grant grant, TransferTargets targets, void* tag,
                                         TransferJobOptions options)
{
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    entry->grant = std::move(grant);
    entry->targets = std::move(targets);
    entry->tag = tag;
    entry->options = std::move(options);
    // Read once and kept with the entry, so that a later change of the setting does not give a
    // waiting transfer another local name.
    entry->encoding = m_settings ? m_settings->GetInt32("encoding") : 0;
    Entry& added = *entry;
    // The list holds pointers, so the reference taken above stays good when the vector grows.
    m_entries.push_back(std::move(entry));

    // Uploads never wait in the local queue, but they count as transfers for the downloads.
    if (!added.grant.IsDownload() || !QueueDownloads() || m_entries.size() <= 1) {
        // This can still leave the entry waiting: TryStart does nothing, and reports nothing,
        // while the server's queue position is not 0.
        TryStart(added);
    } else {
        // The new entry is already counted in the list. With one upload running, a new download
        // makes two and waits, although the upload never queued.
        Report(MSG_TRANSFER_QUEUED, added);
    }
    return added.id;
}

void TransferManager::SetServerQueue(Id id, uint32_t position)
{
    Entry* entry = Find(id);
    if (!entry) return;
    // For a transfer that already has a job this changes only the stored number, since TryStart
    // will not start it twice.
    entry->grant.queue = position;
    // The server lets it go: the local queue is not asked again.
    if (position == 0) TryStart(*entry);
}

void TransferManager::Cancel(Id id)
{
    Entry* entry = Find(id);
    if (!entry) return;
    if (entry->job) {
        // Closes the transfer connection, so the thread ends at once; its 'MTRC' follows.
        entry->job->Cancel();
    } else if (!entry->cancelled) {
        // The flag keeps a second Cancel from posting again and TryStart from starting the entry
        // later. The entry itself stays in the list until Ended or Remove.
        entry->cancelled = true;
        // Without a job nobody else would post the ending. This goes straight to the owner, not
        // through an OwnerTarget, so the id is added here.
        kit::Message ended(MSG_TRANSFER_ENDED);
        ended.AddPointer("pointer", entry->tag);
        ended.AddInt64(kIdField, entry->id);
        ended.AddInt32("result", int32_t(TransferResult::Cancelled));
        ended.AddInt64("bytes", 0);
        ended.AddInt64("total", 0);
        ended.AddBool("download", entry->grant.IsDownload());
        ended.AddInt32("task", entry->grant.task);
        ended.AddInt32("ref", int32_t(entry->grant.ref));
        entry->targets.owner.SendMessage(std::move(ended));
    }
    // The next entry starts without the delay that Ended applies. When Ended later schedules the
    // same neighbour, TryStart finds its job and does nothing.
    if (QueueDownloads()) {
        if (Entry* next = Next(id)) TryStart(*next);
    }
}

TransferManager::Id TransferManager::Ended(const kit::Message& ended)
{
    int64_t id = 0;
    // A message without an id, or one that arrives after its transfer was removed, gives 0 and
    // changes nothing.
    if (!ended.FindInt64(kIdField, &id) || !Find(id)) return 0;
    if (QueueDownloads()) {
        // Must come before Remove: Next finds the neighbour by the ended entry's place in the
        // list.
        if (Entry* next = Next(id)) {
            const int64_t due = m_clock->NowMilliseconds() + kNextStartDelayMs;
            // Keeps the id and not the pointer, because the entry may be removed before its time
            // comes.
            m_delayed.push_back({next->id, due});
            Report(MSG_TRANSFER_DELAYED, *next, due);
        }
    }
    Remove(id);
    return id;
}

void TransferManager::Remove(Id id)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [id](const auto& e) { return e->id == id; });
    if (it == m_entries.end()) return;
    // Taken out first: destroying a running job waits a moment for its thread.
    std::unique_ptr<Entry> gone = std::move(*it);
    m_entries.erase(it);
    std::erase_if(m_delayed, [id](const Delayed& d) { return d.id == id; });
    // Comes last, when both lists have already forgotten the transfer. A job still running is
    // cancelled quietly, so no ending message follows.
    gone.reset();
}

void TransferManager::RemoveAll()
{
    // As in Remove, the member lists are emptied before the jobs are destroyed and their threads
    // waited for.
    std::vector<std::unique_ptr<Entry>> gone;
    gone.swap(m_entries);
    m_delayed.clear();
    gone.clear();
}

void TransferManager::StartDue()
{
    const int64_t now = m_clock->NowMilliseconds();
    // Starting may end a transfer at once and change the list: take the due ones out first.
    std::vector<Id> due;
    std::erase_if(m_delayed, [&](const Delayed& d) {
        // The due moment itself counts: an entry due at 5000 stays at 4999 and goes at 5000.
        if (now < d.dueMs) return false;
        due.push_back(d.id);
        return true;
    });
    for (Id id : due) {
        // Looked up again each time, since starting an earlier one may have removed it.
        if (Entry* entry = Find(id)) TryStart(*entry);
    }
}

// Gives -1 when nothing is scheduled and 0 when something is overdue. With entries due at 5200 and
// 5050, the answer is 50 at 5000 and 0 at 5100.
int64_t TransferManager::NextDueInMs() const
{
    if (m_delayed.empty()) return -1;
    int64_t first = m_delayed.front().dueMs;
    for (const Delayed& d : m_delayed) first = std::min(first, d.dueMs);
    return std::max<int64_t>(0, first - m_clock->NowMilliseconds());
}

// Stays true after the job has ended, until the entry is removed; IsRunning tells the two apart.
bool TransferManager::HasStarted(Id id) const
{
    const Entry* entry = Find(id);
    return entry && entry->job;
}

bool TransferManager::IsRunning(Id id) const
{
    const Entry* entry = Find(id);
    return entry && entry->job && !entry->job->HasEnded();
}

// An unknown id gives 0 too, the same as a transfer the server is not holding back.
uint32_t TransferManager::ServerQueue(Id id) const
{
    const Entry* entry = Find(id);
    return entry ? entry->grant.queue : 0;
}

std::filesystem::path TransferManager::LocalPath(Id id) const
{
    const Entry* entry = Find(id);
    return entry ? LocalPathOf(entry->grant, entry->encoding) : std::filesystem::path();
}

TransferManager::Entry* TransferManager::Find(Id id)
{
    for (const auto& entry : m_entries) {
        if (entry->id == id) return entry.get();
    }
    return nullptr;
}

const TransferManager::Entry* TransferManager::Find(Id id) const
{
    // The cast is harmless because the other overload changes nothing, and the result is const
    // again.
    return const_cast<TransferManager*>(this)->Find(id);
}

TransferManager::Entry* TransferManager::Next(Id id)
{
    // Writing i + 1 on the left avoids size() - 1, which would wrap around for an empty list. With
    // entries 1, 2 and 3, the one after 2 is 3, and 3 has none.
    for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (m_entries[i]->id == id) return m_entries[i + 1].get();
    }
    return nullptr;
}

void TransferManager::TryStart(Entry& entry)
{
    // The one gate for every start, so callers may try an entry repeatedly: one that is queued by
    // the server, has a job or was cancelled is left alone.
    if (entry.grant.queue != 0 || entry.job || entry.cancelled) return;
    // Only the copy gets the wrapped owner. The entry keeps the plain one, which Cancel uses for a
    // transfer without a job.
    TransferTargets targets = entry.targets;
    targets.owner = kit::Messenger(std::make_shared<OwnerTarget>(entry.targets.owner, entry.id));
    entry.job = BuildJob(entry.grant, entry.encoding, m_settings, entry.options, std::move(targets),
                         entry.tag);
    // Reported before the thread runs, so that its first words never come before this.
    Report(MSG_TRANSFER_STARTED, entry);
    entry.job->Start();
}

bool TransferManager::QueueDownloads() const
{
    // Read anew at each decision, so switching the setting affects transfers already in the list.
    // Without settings there is no local queue.
    return m_settings && m_settings->GetBool("queue_download");
}

void TransferManager::Report(uint32_t what, const Entry& entry, int64_t dueMs) const
{
    kit::Message report(what);
    report.AddInt64("id", entry.id);
    report.AddPointer("pointer", entry.tag);
    // A negative time leaves the field out. Otherwise it is a moment on the manager's clock, not a
    // span as NextDueInMs returns.
    if (dueMs >= 0) report.AddInt64("due_ms", dueMs);
    m_observer.SendMessage(std::move(report));
}

}  // namespace hl
