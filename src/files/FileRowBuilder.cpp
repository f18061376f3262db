#include "files/FileRowBuilder.h"

#include <pthread.h>

#include <mutex>

struct FileRowBuilder::Result {
    std::mutex lock;
    Rows rows;
    std::atomic<bool> stop{false};
};

FileRowBuilder::FileRowBuilder(kit::Messenger window) : m_window(std::move(window)) {}

FileRowBuilder::~FileRowBuilder()
{
    for (auto& [ticket, job] : m_pending) job.result->stop = true;
    for (auto& [ticket, thread] : m_threads) thread.join();
}

FileRowBuilder::Rows FileRowBuilder::Build(const hl::FileList& listing, bool treeRows,
                                           uint32_t firstIndex, const std::atomic<bool>* stop)
{
    Rows rows;
    rows.reserve(listing.entries.size());
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        if (stop && (i & 255) == 0 && stop->load()) break;
        const hl::FileEntry& entry = listing.entries[i];
        const bool folder = HFileItem::IsFolderType(entry.type);
        rows.push_back(std::make_unique<HFileItem>(
            entry.name, entry.type, entry.creator, entry.size,
            treeRows ? firstIndex + uint32_t(i) : 0, entry.modified, treeRows && folder));
    }
    return rows;
}

void FileRowBuilder::Start(kit::Message listing, bool treeRows, uint32_t firstIndex, SortKey sortBy,
                           uint64_t key, Apply apply)
{
    // Whatever was on its way for this folder is older than this.
    std::erase_if(m_pending, [key](const auto& entry) {
        if (entry.second.key != key) return false;
        entry.second.result->stop = true;
        return true;
    });
    static const hl::FileList kNone;
    const hl::FileList* entries = listing.Body<hl::FileList>();
    if (!entries) entries = &kNone;
    if (entries->entries.size() < kThreadThreshold) {
        Rows rows = Build(*entries, treeRows, firstIndex);
        HFileListModel::SortRows(rows, sortBy);
        apply(std::move(rows), sortBy);
        return;
    }
    const int64_t ticket = m_nextTicket++;
    auto result = std::make_shared<Result>();
    m_pending[ticket] = Job{result, key, sortBy, std::move(apply)};
    // The thread holds only the result, the shared listing and a messenger, and reports when
    // it is done.
    m_threads[ticket] = std::thread([listing = std::move(listing), entries, treeRows, firstIndex,
                                     sortBy, result, window = m_window, ticket] {
        pthread_setname_np(pthread_self(), "FileRows");
        Rows rows = Build(*entries, treeRows, firstIndex, &result->stop);
        HFileListModel::SortRows(rows, sortBy);
        {
            std::lock_guard guard(result->lock);
            result->rows = std::move(rows);
        }
        kit::Message done(kDoneCode);
        done.AddInt64("ticket", ticket);
        window.SendMessage(done);
    });
}

void FileRowBuilder::Done(const kit::Message& message)
{
    const int64_t ticket = message.GetInt64("ticket");
    if (auto thread = m_threads.find(ticket); thread != m_threads.end()) {
        thread->second.join();  // it has posted this: its last step
        m_threads.erase(thread);
    }
    auto found = m_pending.find(ticket);
    if (found == m_pending.end()) return;  // superseded or dropped meanwhile
    Job job = std::move(found->second);
    m_pending.erase(found);
    Rows rows;
    {
        std::lock_guard guard(job.result->lock);
        rows = std::move(job.result->rows);
    }
    job.apply(std::move(rows), job.sortedBy);
}

void FileRowBuilder::DropAll()
{
    for (auto& [ticket, job] : m_pending) job.result->stop = true;
    m_pending.clear();
}
