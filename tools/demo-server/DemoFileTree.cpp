#include "DemoFileTree.h"

#include <algorithm>

namespace demo {

struct DemoFileTree::Node {
    bool folder = false;
    File file;  // the name is used for folders too
    std::vector<std::unique_ptr<Node>> children;

    Node* Child(const std::string& name) const
    {
        for (const auto& child : children) {
            if (child->file.name == name) return child.get();
        }
        return nullptr;
    }
    size_t Bytes() const
    {
        if (!folder) return file.data ? file.data->size() : 0;
        size_t total = 0;
        for (const auto& child : children) total += child->Bytes();
        return total;
    }
};

DemoFileTree::DemoFileTree() : m_root(std::make_unique<Node>())
{
    m_root->folder = true;
}

DemoFileTree::~DemoFileTree() = default;

DemoFileTree::Node* DemoFileTree::Find(const Levels& folder) const
{
    Node* node = m_root.get();
    for (const std::string& level : folder) {
        node = node->Child(level);
        if (!node || !node->folder) return nullptr;
    }
    return node;
}

DemoFileTree::Outcome DemoFileTree::CheckName(const std::string& name)
{
    // One level of a path on the wire: 1 to 255 bytes. A colon is the separator of the
    // systems these servers come from, so no name carries one.
    if (name.empty() || name.size() > 255) return "A name must have 1 to 255 characters.";
    if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos) {
        return "A name may not contain a colon.";
    }
    return {};
}

std::optional<std::vector<DemoFileTree::Entry>> DemoFileTree::List(const Levels& folder) const
{
    std::lock_guard guard(m_lock);
    const Node* node = Find(folder);
    if (!node) return std::nullopt;
    std::vector<Entry> entries;
    for (const auto& child : node->children) {
        Entry entry;
        entry.name = child->file.name;
        entry.folder = child->folder;
        entry.type = child->folder ? "fldr" : child->file.type;
        entry.creator = child->folder ? "n/a " : child->file.creator;
        entry.size = uint32_t(child->folder ? child->children.size() : child->Bytes());
        entry.modified = child->file.modified;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<DemoFileTree::File> DemoFileTree::Get(const Levels& folder,
                                                    const std::string& name) const
{
    std::lock_guard guard(m_lock);
    const Node* parent = Find(folder);
    const Node* node = parent ? parent->Child(name) : nullptr;
    if (!node) return std::nullopt;
    File file = node->file;
    if (node->folder) file.data.reset();
    return file;
}

bool DemoFileTree::IsFolder(const Levels& folder) const
{
    std::lock_guard guard(m_lock);
    return Find(folder) != nullptr;
}

DemoFileTree::Outcome DemoFileTree::AddFolder(const Levels& folder, const std::string& name)
{
    if (Outcome bad = CheckName(name); !bad.empty()) return bad;
    std::lock_guard guard(m_lock);
    Node* parent = Find(folder);
    if (!parent) return "That folder does not exist.";
    if (parent->Child(name)) return "Something named \"" + name + "\" is already there.";
    auto node = std::make_unique<Node>();
    node->folder = true;
    node->file.name = name;
    node->file.created = node->file.modified = std::time(nullptr);
    parent->children.push_back(std::move(node));
    return {};
}

DemoFileTree::Outcome DemoFileTree::AddFile(const Levels& folder, File file)
{
    if (Outcome bad = CheckName(file.name); !bad.empty()) return bad;
    std::lock_guard guard(m_lock);
    Node* parent = Find(folder);
    if (!parent) return "That folder does not exist.";
    if (parent->Child(file.name)) return "Something named \"" + file.name + "\" is already there.";
    if (!file.data) file.data = std::make_shared<const std::string>();
    m_stored += file.data->size();
    auto node = std::make_unique<Node>();
    node->file = std::move(file);
    parent->children.push_back(std::move(node));
    return {};
}

DemoFileTree::Outcome DemoFileTree::Store(const Levels& folder, const std::string& name,
                                          uint64_t offset, const std::string& bytes,
                                          const std::string& type, const std::string& creator)
{
    if (Outcome bad = CheckName(name); !bad.empty()) return bad;
    std::lock_guard guard(m_lock);
    Node* parent = Find(folder);
    if (!parent) return "The folder of the upload is gone.";
    Node* node = parent->Child(name);
    if (node && node->folder) return "A folder named \"" + name + "\" is already there.";
    const size_t held = node ? node->Bytes() : 0;
    if (offset != held) return "The upload does not go on where the file ends.";
    if (held + bytes.size() > kMaxFileSize) {
        return kTooLarge;
    }
    if (m_stored + bytes.size() > kMaxStoredBytes) {
        return "The demo server's memory for uploads is full; delete something first.";
    }
    if (!node) {
        auto fresh = std::make_unique<Node>();
        fresh->file.name = name;
        fresh->file.created = std::time(nullptr);
        node = fresh.get();
        parent->children.push_back(std::move(fresh));
    }
    std::string data = node->file.data ? *node->file.data : std::string();
    data += bytes;
    node->file.data = std::make_shared<const std::string>(std::move(data));
    node->file.type = type;
    node->file.creator = creator;
    node->file.modified = std::time(nullptr);
    m_stored += bytes.size();
    return {};
}

DemoFileTree::Outcome DemoFileTree::Remove(const Levels& folder, const std::string& name)
{
    std::lock_guard guard(m_lock);
    Node* parent = Find(folder);
    if (!parent || !parent->Child(name)) return "There is nothing named \"" + name + "\" there.";
    auto& children = parent->children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const auto& child) { return child->file.name == name; });
    m_stored -= std::min(m_stored, (*it)->Bytes());
    children.erase(it);
    return {};
}

DemoFileTree::Outcome DemoFileTree::Move(const Levels& folder, const std::string& name,
                                         const Levels& destination)
{
    std::lock_guard guard(m_lock);
    Node* parent = Find(folder);
    Node* target = Find(destination);
    if (!parent || !parent->Child(name)) return "There is nothing named \"" + name + "\" there.";
    if (!target) return "The destination folder does not exist.";
    if (target == parent) return {};
    if (target->Child(name)) return "Something named \"" + name + "\" is already there.";
    auto& children = parent->children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const auto& child) { return child->file.name == name; });
    // A folder may not go into itself or one of its own folders.
    const bool inside = destination.size() > folder.size() &&
                        std::equal(folder.begin(), folder.end(), destination.begin()) &&
                        destination[folder.size()] == name;
    if (inside) return "A folder cannot be moved into itself.";
    target->children.push_back(std::move(*it));
    children.erase(it);
    return {};
}

}  // namespace demo
