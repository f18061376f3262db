#include "files/FileListDecoder.h"

#include <pthread.h>

#include <mutex>

struct FileListDecoder::Result {
    std::mutex lock;
    Rows rows;
    std::atomic<bool> stop{false};
};

FileListDecoder::FileListDecoder(kit::Messenger window) : m_window(std::move(window)) {}

FileListDecoder::~FileListDecoder()
{
    for (auto& [ticket, job] : m_pending) job.result->stop = true;
    for (auto& [ticket, thread] : m_threads) thread.join();
}

FileListDecoder::Rows FileListDecoder::Build(const kit::Message& listing, bool treeRows,
                                             uint32_t firstIndex, int32_t encoding,
                                             const std::atomic<bool>* stop)
{
    const size_t count = listing.CountValues("name");
    Rows rows;
    rows.reserve(count);
    std::string name, type, creator;
    for (size_t i = 0; i < count; ++i) {
        if (stop && (i & 255) == 0 && stop->load()) break;
        listing.FindString("name", &name, i);
        type = listing.GetString("type", {}, i);
        creator = listing.GetString("creator", {}, i);
        // Sizes are unsigned on the wire: a file of 3 GiB is not a negative one.
        const auto size = uint32_t(listing.GetInt32("size", 0, i));
        const auto modified = uint32_t(listing.GetInt32("modified", 0, i));
        const bool folder = HFileItem::IsFolderType(type);
        rows.push_back(std::make_unique<HFileItem>(std::move(name), type, creator, size,
                                                   treeRows ? firstIndex + uint32_t(i) : 0,
                                                   modified, treeRows && folder, encoding));
    }
    return rows;
}

void FileListDecoder::Decode(kit::Message listing, bool treeRows, uint32_t firstIndex,
                             int32_t encoding, SortKey sortBy, uint64_t key, Apply apply)
{
    // Whatever was on its way for this folder is older than this.
    std::erase_if(m_pending, [key](const auto& entry) {
        if (entry.second.key != key) return false;
        entry.second.result->stop = true;
        return true;
    });
    if (listing.CountValues("name") < kThreadThreshold) {
        Rows rows = Build(listing, treeRows, firstIndex, encoding);
        HFileListModel::SortRows(rows, sortBy);
        apply(std::move(rows), sortBy);
        return;
    }
    const int64_t ticket = m_nextTicket++;
    auto result = std::make_shared<Result>();
    m_pending[ticket] = Job{result, key, sortBy, std::move(apply)};
    // The thread holds only the result and a messenger, and reports when it is done.
    m_threads[ticket] = std::thread([listing = std::move(listing), treeRows, firstIndex, encoding,
                                     sortBy, result, window = m_window, ticket] {
        pthread_setname_np(pthread_self(), "FileListDecode");
        Rows rows = Build(listing, treeRows, firstIndex, encoding, &result->stop);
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

void FileListDecoder::Done(const kit::Message& message)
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

void FileListDecoder::DropAll()
{
    for (auto& [ticket, job] : m_pending) job.result->stop = true;
    m_pending.clear();
}
