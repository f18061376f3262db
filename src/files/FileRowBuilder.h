#pragma once

#include "engine/FileMessages.h"
#include "files/HFileItem.h"
#include "files/HFileListModel.h"
#include "kit/FourCC.h"
#include "kit/Message.h"
#include "kit/Messenger.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// Turns a listing (its names decoded by the engine already) into rows. A large listing's rows
// are built and sorted on a thread of their own, so that the window's thread only inserts;
// the result comes back to the window as kDoneCode, which it hands to Done. A newer listing for the
// same key (the same folder) makes an older one's result go unused, so rows never arrive out of
// order.
class FileRowBuilder {
public:
    using Rows = std::vector<std::unique_ptr<HFileItem>>;
    using SortKey = HFileListModel::SortKey;
    // The rows, sorted by the key they were built with.
    using Apply = std::function<void(Rows rows, SortKey sortedBy)>;

    // Listings this long or longer go to a thread.
    static constexpr size_t kThreadThreshold = 1000;
    // To the window: "ticket" int64.
    static constexpr uint32_t kDoneCode = kit::FourCC("FROW");

    explicit FileRowBuilder(kit::Messenger window);
    // Stops the threads still building and waits for them (a moment: they stop between rows).
    ~FileRowBuilder();

    // Rows for every entry, sorted by sortBy; a tree row gets index firstIndex + its position
    // in the listing and an expander when it is a folder, a one-folder row index 0. apply runs
    // at once for a short listing, else from Done.
    void Start(kit::Message listing, bool treeRows, uint32_t firstIndex, SortKey sortBy,
               uint64_t key, Apply apply);
    void Done(const kit::Message& message);
    // Forgets every listing whose rows are still being built.
    void DropAll();
    size_t Pending() const { return m_pending.size(); }

    // stop, when given and set, ends the work early with what is done.
    static Rows Build(const hl::FileList& listing, bool treeRows, uint32_t firstIndex,
                      const std::atomic<bool>* stop = nullptr);

private:
    struct Result;
    struct Job {
        std::shared_ptr<Result> result;
        uint64_t key;
        SortKey sortedBy;
        Apply apply;
    };

    kit::Messenger m_window;
    std::map<int64_t, Job> m_pending;
    std::map<int64_t, std::thread> m_threads;  // joined when they report, or at the end
    int64_t m_nextTicket = 1;
};
