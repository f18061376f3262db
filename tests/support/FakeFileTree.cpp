#include "FakeFileTree.h"

#include "engine/HLProtocol.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace kobtest {

namespace {

using Node = FakeFileTree::Node;
using Transaction = FakeHotlineConnection::Transaction;

constexpr uint16_t kFieldDestPath = 212;
constexpr uint16_t kFieldCreateDate = 208;
constexpr uint16_t kFieldModifyDate = 209;

uint32_t GetU32(const WireBytes& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::vector<std::string> Levels(const std::string& path)
{
    std::vector<std::string> levels;
    std::string level;
    for (char c : path + '\\') {
        if (c != '\\') {
            level += c;
        } else if (!level.empty()) {
            levels.push_back(std::move(level));
            level.clear();
        }
    }
    return levels;
}

std::string Join(const std::vector<std::string>& levels)
{
    std::string path;
    for (const std::string& level : levels) path += (path.empty() ? "" : "\\") + level;
    return path;
}

Node File(std::string name, std::string type, uint32_t size, uint32_t modified)
{
    Node n;
    n.name = std::move(name);
    n.type = std::move(type);
    n.creator = "KOBA";
    n.size = size;
    n.modified = modified;
    return n;
}

Node Folder(std::string name, std::vector<Node> children = {})
{
    Node n;
    n.name = std::move(name);
    n.modified = FakeFileTree::kDemoTime;
    n.children = std::move(children);
    return n;
}

WireBytes DateRecord(uint32_t seconds)
{
    WireBytes d;
    PutU16(d, 1970);
    PutU16(d, 0);
    PutU32(d, seconds);
    return d;
}

}  // namespace

FakeFileTree::FakeFileTree() = default;
FakeFileTree::FakeFileTree(Node root) : m_root(std::move(root)) {}

Node FakeFileTree::Demo(size_t largeCount)
{
    const uint32_t t = kDemoTime;
    Node root;
    std::vector<Node> large;
    large.reserve(largeCount);
    for (size_t i = 0; i < largeCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%05zu.dat", i);
        large.push_back(File(name, "BINA", uint32_t((i * 7919) % 5000000), t + uint32_t(i)));
    }
    root.children = {
        Folder(kUploadFolder, {Folder("Music", {File("song.mp3", "MP3 ", 4404019, t - 86400),
                                                File("tune.wav", "WAVE", 1023, t - 3600)}),
                               File("notes.txt", "TEXT", 1024, t)}),
        Folder("Pictures",
               {File("sunset.png", "PNGf", 204800, t), File("cat.gif", "GIFf", 10240, t),
                File("old.bmp", "BMPp", 1048576, t)}),
        Folder("Software",
               {File("tool.zip", "ZIPx", 3145728, t), File("setup.sit", "SITD", 999, t),
                File("app", "APPL", 123456, t), File("disk.img", "rohd", 734003200, t),
                File("clip.mov", "MooV", 52428800, t), File("big.iso", "DEXE", 4294967295u, t)}),
        Folder(kRefusedFolder),
        Folder("Large", std::move(large)),
        File("Read Me.txt", "TEXT", 42, t),
        File("server.hbm", "HTbm", 300, t),
        File("partial.bin", "HTft", 5000, t),
        File("mystery", "????", 0, 0),
    };
    return root;
}

Node* FakeFileTree::FindLocked(const std::vector<std::string>& levels)
{
    Node* node = &m_root;
    for (const std::string& level : levels) {
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&level](const Node& n) { return n.name == level; });
        if (it == node->children.end()) return nullptr;
        node = &*it;
    }
    return node;
}

bool FakeFileTree::Add(const std::string& folderPath, Node node)
{
    std::lock_guard guard(m_lock);
    Node* folder = FindLocked(Levels(folderPath));
    if (!folder || !folder->IsFolder()) return false;
    folder->children.push_back(std::move(node));
    return true;
}

bool FakeFileTree::PutUploaded(const std::vector<std::string>& levels, Node node)
{
    std::lock_guard guard(m_lock);
    const auto child = [](Node& folder, const std::string& name) {
        return std::find_if(folder.children.begin(), folder.children.end(),
                            [&name](const Node& n) { return n.name == name; });
    };
    std::vector<Node*> path{&m_root};
    for (const std::string& level : levels) {
        Node& folder = *path.back();
        auto it = child(folder, level);
        if (it == folder.children.end()) {
            Node made;
            made.name = level;
            it = folder.children.insert(it, std::move(made));
        }
        if (!it->IsFolder()) return false;
        path.push_back(&*it);
    }
    Node& folder = *path.back();
    auto same = child(folder, node.name);
    if (same == folder.children.end()) {
        folder.children.push_back(std::move(node));
    } else if (!(same->IsFolder() && node.IsFolder())) {
        *same = std::move(node);
    }
    // A folder's size is its item count.
    for (Node* f : path) f->size = uint32_t(f->children.size());
    return true;
}

std::vector<std::string> FakeFileTree::Names(const std::string& folderPath) const
{
    std::lock_guard guard(m_lock);
    std::vector<std::string> names;
    if (Node* folder = const_cast<FakeFileTree*>(this)->FindLocked(Levels(folderPath)))
        for (const Node& n : folder->children) names.push_back(n.name);
    return names;
}

std::vector<std::string> FakeFileTree::Log() const
{
    std::lock_guard guard(m_lock);
    return m_log;
}

std::string FakeFileTree::WaitForLog(const std::string& prefix,
                                     std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (const std::string& line : Log())
            if (line.rfind(prefix, 0) == 0) return line;
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FakeFileTree::Note(std::string line)
{
    m_log.push_back(std::move(line));
}

WireBytes FakeFileTree::EntryRecord(const Node& node, bool extended)
{
    WireBytes record;
    PutText(record, std::string_view((node.type + "    ").data(), 4));
    PutText(record, std::string_view((node.creator + "    ").data(), 4));
    PutU32(record, node.IsFolder() ? uint32_t(node.children.size()) : node.size);
    PutU32(record, 0);
    if (extended) PutU32(record, node.modified);
    PutU32(record, uint32_t(node.name.size()));
    PutText(record, node.name);
    return record;
}

bool FakeFileTree::Serve(FakeHotlineConnection& connection, const Transaction& t, bool extended)
{
    return Serve(t, extended, [&connection](const WireBuilder& b) { connection.Send(b); });
}

bool FakeFileTree::Serve(const Transaction& t, bool extended, const Sender& send)
{
    const WireFields fields = t.Fields();
    auto refuse = [&](const std::string& text) {
        send(FakeHotlineConnection::Reply(t.Id(), 1).AddText(hl::FIELD_ERROR_TEXT, text));
        return true;
    };
    std::vector<std::string> folderLevels = PathOf(fields, hl::FIELD_FILE_PATH);
    const std::string name = fields.Text(hl::FIELD_FILE_NAME);
    std::vector<std::string> itemLevels = folderLevels;
    if (fields.Has(hl::FIELD_FILE_NAME)) itemLevels.push_back(name);

    std::unique_lock guard(m_lock);
    switch (t.Type()) {
        case hl::TRAN_FILE_LIST: {
            Note("list " + Join(folderLevels));
            if (!folderLevels.empty() && folderLevels.back() == kRefusedFolder)
                return refuse(kRefusedText);
            const Node* folder = FindLocked(folderLevels);
            if (!folder || !folder->IsFolder()) return refuse("No such folder.");
            auto reply = FakeHotlineConnection::Reply(t.Id());
            for (const Node& n : folder->children)
                reply.AddBytes(hl::FIELD_FOLDER_ENTRY, EntryRecord(n, extended));
            guard.unlock();
            send(reply);
            return true;
        }
        case hl::TRAN_MAKE_FOLDER: {
            Note("mkdir " + Join(itemLevels));
            Node* parent = FindLocked(folderLevels);
            if (!parent || !parent->IsFolder()) return refuse("No such folder.");
            if (FindLocked(itemLevels)) return refuse("That name is already taken.");
            parent->children.push_back(Folder(name));
            break;
        }
        case hl::TRAN_FILE_DELETE: {
            Note("delete " + Join(itemLevels));
            Node* parent = FindLocked(folderLevels);
            if (!parent || !FindLocked(itemLevels)) return refuse("No such file.");
            std::erase_if(parent->children, [&name](const Node& n) { return n.name == name; });
            break;
        }
        case hl::TRAN_FILE_MOVE: {
            const std::vector<std::string> dest = PathOf(fields, kFieldDestPath);
            Note("move " + name + " from " + Join(folderLevels) + " to " + Join(dest));
            Node* from = FindLocked(folderLevels);
            Node* to = FindLocked(dest);
            if (!from || !to || !to->IsFolder() || !FindLocked(itemLevels))
                return refuse("Cannot move that there.");
            auto it = std::find_if(from->children.begin(), from->children.end(),
                                   [&name](const Node& n) { return n.name == name; });
            Node moved = std::move(*it);
            from->children.erase(it);
            // Found again: the erase may have moved the destination.
            FindLocked(dest)->children.push_back(std::move(moved));
            break;
        }
        case hl::TRAN_FILE_INFO: {
            Note("info " + Join(itemLevels));
            const Node* node = FindLocked(itemLevels);
            if (!node) return refuse("No such file.");
            auto reply = FakeHotlineConnection::Reply(t.Id())
                             .AddText(hl::FIELD_FILE_NAME, node->name)
                             .AddText(hl::FIELD_FILE_TYPE, node->type)
                             .AddText(hl::FIELD_FILE_CREATOR, node->creator)
                             .AddInt32(hl::FIELD_FILE_SIZE, node->size)
                             .AddBytes(kFieldCreateDate, DateRecord(node->modified))
                             .AddBytes(kFieldModifyDate, DateRecord(node->modified))
                             .AddText(hl::FIELD_FILE_COMMENT, "Served by the fake server.");
            guard.unlock();
            send(reply);
            return true;
        }
        case hl::TRAN_FILE_GET: {
            uint32_t offset = 0;
            if (const WireField* resume = fields.Find(hl::FIELD_RESUME_DATA);
                resume && resume->data.size() >= 50) {
                offset = GetU32(resume->data, 46);
            }
            Note("download " + Join(itemLevels) + " offset " + std::to_string(offset));
            const Node* node = FindLocked(itemLevels);
            if (!node) return refuse("No such file.");
            if (node->IsFolder()) return refuse("Folders cannot be downloaded.");
            auto reply =
                FakeHotlineConnection::Reply(t.Id())
                    .AddInt32(hl::FIELD_TRANSFER_REF, m_nextRef++)
                    .AddInt32(hl::FIELD_TRANSFER_SIZE, node->size - std::min(offset, node->size));
            guard.unlock();
            send(reply);
            return true;
        }
        case hl::TRAN_FILE_PUT: {
            const auto resume = uint32_t(fields.Integer(hl::FIELD_TRANSFER_OPTIONS, 0));
            Note("upload " + Join(itemLevels) + " resume " + std::to_string(resume));
            if (folderLevels.empty() || folderLevels.front() != kUploadFolder)
                return refuse("Uploads go into the folder Uploads.");
            if (!FindLocked(folderLevels)) return refuse("No such folder.");
            auto reply =
                FakeHotlineConnection::Reply(t.Id()).AddInt32(hl::FIELD_TRANSFER_REF, m_nextRef++);
            guard.unlock();
            send(reply);
            return true;
        }
        default:
            return false;
    }
    guard.unlock();
    send(FakeHotlineConnection::Reply(t.Id()));
    return true;
}

}  // namespace kobtest
