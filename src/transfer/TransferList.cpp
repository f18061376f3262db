/*
 * Turns the list of kept transfers into one flattened kit::Message and back. Each transfer is
 * flattened into a message of its own and stored as a string value of the outer one, which carries
 * the version. On loading, a broken record is therefore dropped alone, while a broken outer
 * message costs the whole list. Writing and reading share the size limit, the message codes and
 * the field names, so a change on one side must be matched on the other.
 */
#include "transfer/TransferList.h"

#include "kit/AtomicFile.h"
#include "kit/FourCC.h"
#include "kit/Message.h"
#include "kit/Paths.h"

#include <fstream>

namespace fs = std::filesystem;

namespace hl {

namespace {

// The first is checked for the whole file, the second for each record: change the first and
// existing files are set aside as damaged, change the second and their records are dropped.
constexpr uint32_t kListCode = kit::FourCC("KTRL");
constexpr uint32_t kRecordCode = kit::FourCC("KTRR");
constexpr uint32_t kBytesType = kit::FourCC("RAWT");

// Paths go in as raw data with their length, not as strings, because their bytes need not be
// UTF-8.
void AddBytes(kit::Message& m, const char* name, const std::string& bytes)
{
    m.AddData(name, kBytesType, bytes.data(), bytes.size());
}

bool FindBytes(const kit::Message& m, const char* name, std::string* out)
{
    kit::RawData raw;
    if (!m.FindData(name, &raw)) return false;
    out->assign(raw.bytes.begin(), raw.bytes.end());
    return true;
}

// Names and types here must match ReadRecord, which refuses a record that lacks one of them.
std::string RecordOf(const SavedTransfer& t)
{
    kit::Message m(kRecordCode);
    m.AddInt32("kind", int32_t(t.kind));
    m.AddInt32("state", int32_t(t.state));
    m.AddString("address", t.server.address);
    m.AddInt32("port", t.server.port);
    m.AddString("login", t.server.login);
    m.AddBool("tls", t.server.tls);
    m.AddString("server", t.server.name);
    AddBytes(m, "remote", t.remotePath);
    AddBytes(m, "local", t.localPath);
    AddBytes(m, "open", t.openPath);
    m.AddString("shown", t.remoteShown);
    m.AddString("label", t.label);
    m.AddInt64("size", int64_t(t.size));
    m.AddInt64("done", int64_t(t.done));
    m.AddInt32("encoding", t.encoding);
    return m.Flatten();
}

// Nothing for a record that is not whole: every field must be there, of its type and range.
std::optional<SavedTransfer> ReadRecord(const std::string& flat)
{
    kit::Message m;
    if (!m.Unflatten(flat) || m.what != kRecordCode) return std::nullopt;
    SavedTransfer t;
    int32_t kind = -1, state = -1, port = -1;
    int64_t size = -1, done = -1;
    const bool whole = m.FindInt32("kind", &kind) && m.FindInt32("state", &state) &&
                       m.FindString("address", &t.server.address) && m.FindInt32("port", &port) &&
                       m.FindString("login", &t.server.login) && m.FindBool("tls", &t.server.tls) &&
                       m.FindString("server", &t.server.name) &&
                       FindBytes(m, "remote", &t.remotePath) &&
                       FindBytes(m, "local", &t.localPath) && FindBytes(m, "open", &t.openPath) &&
                       m.FindString("shown", &t.remoteShown) && m.FindString("label", &t.label) &&
                       m.FindInt64("size", &size) && m.FindInt64("done", &done) &&
                       m.FindInt32("encoding", &t.encoding);
    // Ranges are checked on the wide integers, before the casts: a port of 70000 would otherwise
    // turn into 4464 unnoticed. The bytes done are not held against the size, because the size is
    // 0 when it is not known.
    if (!whole || kind < 0 || kind > int32_t(TransferManager::Kind::FolderUpload) || state < 0 ||
        state > int32_t(SavedTransfer::State::Finished) || port < 0 || port > 0xFFFF || size < 0 ||
        done < 0 || t.localPath.empty())
        return std::nullopt;
    t.kind = TransferManager::Kind(kind);
    t.state = SavedTransfer::State(state);
    t.server.port = uint16_t(port);
    t.size = uint64_t(size);
    t.done = uint64_t(done);
    return t;
}

// The damaged file is kept for whoever wants to look at it; the next save would replace it.
std::string SetAside(const fs::path& path, const std::string& why)
{
    fs::path aside = path;
    // Appended to the file name itself, so Transfers becomes Transfers.damaged in the same folder;
    // the rename replaces an earlier file of that name.
    aside += TransferList::kDamagedSuffix;
    std::error_code ec;
    fs::rename(path, aside, ec);
    std::string note = "The transfer list " + path.string() + " " + why + "; the list starts empty";
    note += ec ? " (it could not be moved aside: " + ec.message() + ")."
               : " (the file was kept as " + aside.filename().string() + ").";
    return note;
}

}  // namespace

fs::path TransferList::DefaultPath()
{
    return kit::Paths::UserDataDir() / kFileName;
}

bool TransferList::Save(const fs::path& path, const std::vector<SavedTransfer>& list,
                        std::string* error)
{
    kit::Message file(kListCode);
    file.AddInt32("version", kVersion);
    for (const SavedTransfer& t : list) file.AddString("transfer", RecordOf(t));
    const std::string flat = file.Flatten();
    // Load refuses anything above this limit, so a longer list must fail here, before the old file
    // is touched.
    if (flat.size() > kit::Message::kMaxFlatSize) {
        if (error) *error = "The transfer list is too long to keep.";
        return false;
    }
    // The folder must exist before the file can be written. Mode 0600 lets only the user's own
    // account read the logins and paths.
    if (!kit::Paths::EnsureDir(path.parent_path()) || !kit::WriteFileAtomically(path, flat, 0600)) {
        if (error) *error = "Could not write the transfer list " + path.string() + ".";
        return false;
    }
    return true;
}

TransferList::Loaded TransferList::Load(const fs::path& path)
{
    Loaded loaded;
    std::error_code ec;
    // symlink_status does not follow a link, so a link that leads nowhere counts as present and
    // ends in the note below instead of passing for a first start without a list.
    if (!fs::exists(fs::symlink_status(path, ec))) return loaded;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        loaded.note = "The transfer list " + path.string() +
                      " could not be read; the list "
                      "starts empty.";
        return loaded;
    }
    std::string data;
    char buffer[65536];
    // Anything past the message limit is no list this program wrote.
    while (in && data.size() <= kit::Message::kMaxFlatSize) {
        in.read(buffer, sizeof buffer);
        data.append(buffer, size_t(in.gcount()));
    }
    kit::Message file;
    std::string why;
    int32_t version = 0;
    if (data.size() > kit::Message::kMaxFlatSize) {
        loaded.note = SetAside(path, "is too large to be one");
    } else if (!file.Unflatten(data, &why) || file.what != kListCode) {
        loaded.note = SetAside(path, "is damaged" + (why.empty() ? "" : " (" + why + ")"));
    } else if (!file.FindInt32("version", &version) || version != kVersion) {
        loaded.note = SetAside(
            path, "has a version this program does not read (" + std::to_string(version) + ")");
    }
    if (!loaded.note.empty()) return loaded;
    const size_t count = file.CountValues("transfer");
    size_t bad = 0;
    for (size_t i = 0; i < count; ++i) {
        std::string flat;
        std::optional<SavedTransfer> t;
        if (file.FindString("transfer", &flat, i)) t = ReadRecord(flat);
        if (t)
            loaded.list.push_back(std::move(*t));
        else
            ++bad;
    }
    // The file stays where it is, so the next Save drops the damaged entries for good. With five
    // entries of which two fail, three are loaded and the note counts two.
    if (bad > 0) {
        loaded.note = "The transfer list " + path.string() + " held " + std::to_string(bad) +
                      " damaged " + (bad == 1 ? "entry" : "entries") + ", left out.";
    }
    return loaded;
}

}  // namespace hl
