#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demo {

// The demo server's files, held in memory only: nothing a client sends ever reaches the disk,
// and everything is gone when the server ends. Folders are addressed by their levels from the
// root. Every call takes the one lock, so the session and transfer threads may share a tree.
class DemoFileTree {
public:
    using Levels = std::vector<std::string>;

    // A file as a download sees it: a snapshot that stays whole even if the file is replaced
    // or deleted while it is being sent.
    struct File {
        std::string name;
        std::string type = "BINA";  // four characters
        std::string creator = "????";
        std::string comment;
        std::time_t created = 0;
        std::time_t modified = 0;
        std::shared_ptr<const std::string> data;
    };

    // One row of a folder listing; for a folder `size` is its number of items.
    struct Entry {
        std::string name;
        std::string type;
        std::string creator;
        uint32_t size = 0;
        std::time_t modified = 0;
        bool folder = false;
    };

    // Largest file an upload may leave, and all uploads together.
    static constexpr size_t kMaxFileSize = 32u * 1024 * 1024;
    static constexpr size_t kMaxStoredBytes = 128u * 1024 * 1024;
    static constexpr const char* kTooLarge =
        "The demo server keeps uploads in memory and takes files of up to 32 MiB.";

    DemoFileTree();
    ~DemoFileTree();
    DemoFileTree(const DemoFileTree&) = delete;
    DemoFileTree& operator=(const DemoFileTree&) = delete;

    // The error text of a refused change, or empty when it was done.
    using Outcome = std::string;

    std::optional<std::vector<Entry>> List(const Levels& folder) const;
    std::optional<File> Get(const Levels& folder, const std::string& name) const;
    bool IsFolder(const Levels& folder) const;

    Outcome AddFolder(const Levels& folder, const std::string& name);
    Outcome AddFile(const Levels& folder, File file);
    // Appends to the file (creating it) as an upload ends; `offset` is where the bytes start,
    // which must be the file's current size.
    Outcome Store(const Levels& folder, const std::string& name, uint64_t offset,
                  const std::string& bytes, const std::string& type, const std::string& creator);
    Outcome Remove(const Levels& folder, const std::string& name);
    Outcome Move(const Levels& folder, const std::string& name, const Levels& destination);

private:
    struct Node;
    Node* Find(const Levels& folder) const;
    static Outcome CheckName(const std::string& name);

    mutable std::mutex m_lock;
    std::unique_ptr<Node> m_root;
    size_t m_stored = 0;  // bytes held by all files together
};

}  // namespace demo
