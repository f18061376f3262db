#include "transfer/FileFinisher.h"

#include <cerrno>

#include <pthread.h>
#include <unistd.h>

namespace hl {

FileFinisher::FileFinisher(LocalFolderTree& tree, size_t maxWaiting)
    : m_tree(tree), m_maxWaiting(maxWaiting > 0 ? maxWaiting : 1)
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
    m_changed.wait(lock, [this] { return m_waiting.empty(); });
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

int FileFinisher::Finish(const Finished& file)
{
    // A full disk may say so only when the data is flushed.
    int error = fsync(file.fd) == 0 ? 0 : errno;
    if (error == EINVAL || error == ENOTSUP || error == ENOSYS) error = 0;
    if (close(file.fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return error;
    return m_tree.Finish(file.levels) ? 0 : (errno != 0 ? errno : EIO);
}

void FileFinisher::Loop()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        // Stopping still finishes what is queued: those files arrived whole.
        if (m_queue.empty()) return;
        Finished file = std::move(m_queue.front());
        m_queue.pop_front();
        m_changed.notify_all();
        lock.unlock();
        const int error = Finish(file);
        lock.lock();
        if (error != 0 && !m_failure) m_failure = Failure{file.levels, error};
        m_waiting.erase(file.levels);
        m_changed.notify_all();
    }
}

}  // namespace hl
