#pragma once

#include "FakeHotlineConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kobtest {

// A server's files for the fake server: a folder tree kept in memory that answers the file
// transactions (list, make folder, delete, move, information, download and upload requests)
// and changes as they ask. Transfers themselves are not served: a download or upload request
// is granted with a reference number and the tree notes it. Every request is logged, so tests
// can check what the client asked for. Thread-safe: a test reads the log while a server
// thread serves.
class FakeFileTree {
public:
    struct Node {
        std::string name;
        std::string type = "fldr";
        std::string creator = "n/a ";
        uint32_t size = 0;  // a file's bytes (folders report their item count)
        uint32_t modified = 0;
        std::vector<Node> children;

        bool IsFolder() const { return type == "fldr"; }
    };

    // The time every demo entry was modified (a fixed moment, so listings are the same each run).
    static constexpr uint32_t kDemoTime = 1700000000;
    // A folder whose listing the server refuses, and its reason.
    static constexpr const char* kRefusedFolder = "Drop Box";
    static constexpr const char* kRefusedText = "You are not allowed to view the drop box.";
    // The folder uploads may go into (and below); other places refuse them.
    static constexpr const char* kUploadFolder = "Uploads";

    // An empty root unless a tree is given.
    FakeFileTree();
    explicit FakeFileTree(Node root);

    // A small tree with nesting, every file kind, an upload target, a refused folder and a
    // folder "Large" of largeCount files.
    static Node Demo(size_t largeCount = 2000);

    // Adds a node under the folder at path ("" the root, "a\b" nested); false when there is no
    // such folder.
    bool Add(const std::string& folderPath, Node node);
    // What an upload brought: the file `node` in the folder `levels` (folders on the way are
    // made), taking the place of one of the same name. False when a file stands on the way.
    bool PutUploaded(const std::vector<std::string>& levels, Node node);
    // The names under a folder, in order; empty when there is no such folder.
    std::vector<std::string> Names(const std::string& folderPath) const;

    using Sender = std::function<void(const WireBuilder&)>;
    // Answers t when it is a file transaction; false (nothing sent) otherwise. send writes a
    // reply (a server that others write to as well passes one that takes its lock).
    bool Serve(const FakeHotlineConnection::Transaction& t, bool extended, const Sender& send);
    bool Serve(FakeHotlineConnection& connection, const FakeHotlineConnection::Transaction& t,
               bool extended);

    // One line per request served, such as "list Uploads\Music", "mkdir Uploads\New",
    // "delete Read Me.txt", "move song.mp3 from Uploads\Music to Uploads",
    // "download Uploads\a.txt offset 10", "upload Uploads\b.txt resume 1", "info a.txt".
    std::vector<std::string> Log() const;
    // Waits up to timeout for a log line starting with prefix; the line or "".
    std::string WaitForLog(const std::string& prefix,
                           std::chrono::milliseconds timeout = FakeHotlineConnection::kWait) const;

    // A folder entry record (field 200) of a node.
    static WireBytes EntryRecord(const Node& node, bool extended);

private:
    Node* FindLocked(const std::vector<std::string>& levels);
    void Note(std::string line);

    mutable std::mutex m_lock;
    Node m_root;
    std::vector<std::string> m_log;
    uint32_t m_nextRef = 1000;
};

}  // namespace kobtest
