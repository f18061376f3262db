#include "transfer/FileFinisher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace hl {

namespace {

// How long the finisher waits for a batch to fill before it syncs what it has.
constexpr std::chrono::milliseconds kGather{20};

// Each file waiting holds a descriptor: a share of what the process may open, so that a few
// folder downloads at once leave room for everything else.
size_t WaitingFor(size_t wanted)
{
    rlimit limit{};
    const size_t share = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? size_t(limit.rlim_cur / 8)
                             : wanted;
    return std::clamp<size_t>(std::min(wanted, share), 2, 4096);
}

}  // namespace

FileFinisher::FileFinisher(LocalFolderTree& tree, size_t maxWaiting)
    : m_tree(tree), m_maxWaiting(WaitingFor(maxWaiting)), m_batch(m_maxWaiting / 2)
{
}

FileFinisher::~FileFinisher()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void FileFinisher::Hand(int fd, std::vector<std::string> levels)
{
    std::unique_lock lock(m_lock);
    // Started with the first file: a download that skips every file needs no thread.
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] {
            pthread_setname_np(pthread_self(), "FileFinisher");
            Loop();
        });
    }
    m_changed.wait(lock, [this] { return m_queue.size() < m_maxWaiting; });
    m_waiting.insert(levels);
    m_queue.push_back({fd, std::move(levels)});
    m_changed.notify_all();
}

void FileFinisher::Drain()
{
    std::unique_lock lock(m_lock);
    ++m_draining;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_waiting.empty(); });
    --m_draining;
}

bool FileFinisher::Waiting(const std::vector<std::string>& levels) const
{
    std::lock_guard guard(m_lock);
    if (m_waiting.empty()) return false;
    std::vector<std::string> prefix;
    prefix.reserve(levels.size());
    for (const std::string& level : levels) {
        prefix.push_back(level);
        if (m_waiting.count(prefix) > 0) return true;
    }
    return false;
}

std::optional<FileFinisher::Failure> FileFinisher::FirstFailure() const
{
    std::lock_guard guard(m_lock);
    return m_failure;
}

int FileFinisher::Sync(const Finished& file)
{
    // A full disk may say so only when the data is flushed.
    int error = fsync(file.fd) == 0 ? 0 : errno;
    if (error == EINVAL || error == ENOTSUP || error == ENOSYS) error = 0;
    if (close(file.fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

void FileFinisher::Loop()
{
    std::unique_lock lock(m_lock);
    std::vector<Finished> batch;
    std::vector<int> errors;
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        // Stopping still finishes what is queued: those files arrived whole.
        if (m_queue.empty()) return;
        // A batch is gathered for a moment: one commit of the file system for many files
        // costs little more than for one, and the commits hold up the receiving side's writes.
        const auto until = std::chrono::steady_clock::now() + kGather;
        m_changed.wait_until(lock, until, [this] {
            return m_queue.size() >= m_batch || m_stopping || m_draining > 0;
        });
        // What waits is finished together: the writes of all of them start before the first
        // sync, so that one commit of the file system takes them all, not one each.
        batch.assign(std::make_move_iterator(m_queue.begin()),
                     std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        m_changed.notify_all();
        lock.unlock();
        for (const Finished& file : batch) {
            sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
        errors.assign(batch.size(), 0);
        for (size_t i = 0; i < batch.size(); ++i) errors[i] = Sync(batch[i]);
        // Named only once synced: a crash never leaves a short file under its own name.
        for (size_t i = 0; i < batch.size(); ++i) {
            if (errors[i] == 0 && !m_tree.Finish(batch[i].levels)) {
                errors[i] = errno != 0 ? errno : EIO;
            }
        }
        lock.lock();
        for (size_t i = 0; i < batch.size(); ++i) {
            if (errors[i] != 0 && !m_failure) m_failure = Failure{batch[i].levels, errors[i]};
            m_waiting.erase(batch[i].levels);
        }
        m_changed.notify_all();
    }
}

}  // namespace hl
