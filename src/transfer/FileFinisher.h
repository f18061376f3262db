#pragma once

#include "transfer/LocalFolderTree.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hl {

// Syncs, closes and names the whole files of a folder download on a thread of its own, so that
// the next file is asked for and received while the disk takes the last one: a small file's
// sync costs more than its transfer. A file takes its own name only once its data is synced,
// so a crash leaves at worst a synced or a partial ".hpf" file, never a short one named whole.
// The files are synced in batches: one commit of the file system then serves many files, where
// a sync right after each file costs a commit each, several times the whole copy's time.
// At most `maxWaiting` files wait (each holds an open descriptor, and fewer when the process
// may open few); Hand waits for room.
class FileFinisher {
public:
    struct Failure {
        std::vector<std::string> levels;
        int error = 0;  // errno of the sync, close or rename that failed
    };

    explicit FileFinisher(LocalFolderTree& tree, size_t maxWaiting = 256);
    // Finishes every file handed before it returns.
    ~FileFinisher();
    FileFinisher(const FileFinisher&) = delete;
    FileFinisher& operator=(const FileFinisher&) = delete;

    // Takes `fd`, open on the whole partial file of these levels.
    void Hand(int fd, std::vector<std::string> levels);
    // Returns once every file handed is synced and named, or has failed.
    void Drain();
    // Whether these levels, or a folder above them, name a file still waiting: what is made or
    // looked at there must wait for Drain, or it would meet the file under its partial name.
    bool Waiting(const std::vector<std::string>& levels) const;
    // The first file that could not be synced or named; it keeps its partial name.
    std::optional<Failure> FirstFailure() const;

private:
    struct Finished {
        int fd;
        std::vector<std::string> levels;
    };
    void Loop();
    // Syncs and closes one file; the errno of what failed, else 0.
    static int Sync(const Finished& file);

    LocalFolderTree& m_tree;
    const size_t m_maxWaiting;
    const size_t m_batch;  // a batch this long is synced without waiting for more
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Finished> m_queue;
    std::set<std::vector<std::string>> m_waiting;  // the queue's levels and the one in hand
    std::optional<Failure> m_failure;
    bool m_stopping = false;
    int m_draining = 0;  // callers waiting in Drain: no batch is gathered then
    std::thread m_thread;
};

}  // namespace hl
