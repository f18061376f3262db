#include "engine/FilesHandler.h"

#include "engine/DateText.h"
#include "engine/EngineClock.h"
#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "kit/Locker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace hl {

namespace {

// What an upload's transfer connection will carry: the whole object with the file's name (the
// same bytes as field 201) and all of its data. A file that cannot be read counts as empty; the
// upload itself then says why it fails.
uint64_t UploadTransferSize(std::string_view remotePath, const std::string& localPath)
{
    const auto levels = SplitPath(remotePath, kFilePathSeparator);
    std::error_code error;
    uint64_t size = std::filesystem::file_size(localPath, error);
    if (error) size = 0;
    return UploadObjectSize(levels.empty() ? 0 : levels.back().size(), size);
}

// The date text of field 208 or 209; empty when the field is missing or names no moment.
std::string FileDateText(const FieldList& fields, uint16_t id)
{
    const Field* field = fields.Find(id);
    if (!field) return {};
    const auto date = ReadHotlineDate(field->data);
    return date ? DateText(*date) : std::string();
}

uint32_t IdOf(std::span<const uint8_t> transaction)
{
    const auto header = TransactionHeader::Parse(transaction);
    return header ? header->id : 0;
}

}  // namespace

std::string FilesHandler::ShownName(const WirePath& path) const
{
    if (path.empty()) return {};
    const WireName& last = path.back();
    return last.text.empty() ? m_context.text.FromWire(last.wire) : last.text;
}

// --- Commands ---

std::optional<std::string> FilesHandler::WireOf(const WirePath& path, uint16_t type) const
{
    std::string wire;
    for (const WireName& level : path) {
        if (!wire.empty()) wire += kFilePathSeparator;
        if (level.FromServer()) {
            wire += level.wire;
            continue;
        }
        const std::string encoded = m_context.text.ToWire(level.text);
        if (encoded.find(kFilePathSeparator) != std::string::npos) {
            m_context.session.RefuseRequest(
                type, "\"" + level.text +
                          "\" cannot be named to the server in this encoding: a character of it "
                          "holds the byte of the path separator");
            return std::nullopt;
        }
        wire += encoded;
    }
    return wire;
}

void FilesHandler::List(const FileListRequest& command)
{
    const auto path = WireOf(command.folder, TRAN_FILE_LIST);
    if (!path) return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFileList(id, *path);
    if (!request) return m_context.events.ReportUnsendable("The folder path");
    {
        // Both entries go in before the request goes out, so the reply always finds them.
        kit::AutoLock lock(m_context.listLock);
        m_listings.push_back(PendingListing{id, command.index});
        m_context.session.AddTaskList(id, TASK_FILE_LIST);
    }
    m_context.session.SendData(*request);
}

void FilesHandler::MakeFolder(const NewFolder& command)
{
    // A folder without a name names nothing and sends nothing.
    if (command.name.empty()) return;
    const auto path =
        WireOf(Child(command.folder, WireName::Typed(command.name)), TRAN_MAKE_FOLDER);
    if (!path) return;
    const auto request = BuildMkDir(m_context.session.NextTransactionId(), *path);
    if (!request) return m_context.events.ReportUnsendable("The folder name");
    m_context.session.SendData(*request);
}

void FilesHandler::Delete(const FileDelete& command)
{
    if (command.path.empty()) return;
    const auto path = WireOf(command.path, TRAN_FILE_DELETE);
    if (!path) return;
    const auto request = BuildFileDelete(m_context.session.NextTransactionId(), *path);
    if (!request) return m_context.events.ReportUnsendable("The file path");
    m_context.session.SendData(*request);
}

void FilesHandler::Info(const FileInfoRequest& command)
{
    if (command.path.empty()) return;
    const auto path = WireOf(command.path, TRAN_FILE_INFO);
    if (!path) return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildGetFileInfo(id, *path);
    if (!request) return m_context.events.ReportUnsendable("The file path");
    const EventSink& events = m_context.events;
    events.AddTask("Getting file information ...", id, kEngineTaskType);
    m_context.session.AddTaskList(id, TASK_FILE_INFO);
    // The request goes out in one piece; the row still counts its parts.
    events.UpdateTask(id, 3);
    m_context.session.SendData(*request);
    for (int32_t value : {5, 7}) events.UpdateTask(id, value);
    if (command.path.size() > 1) events.UpdateTask(id, 9);
}

void FilesHandler::Move(const FileMove& command)
{
    // A move needs the item's name; without one it would move the wrong thing.
    if (command.item.empty()) return;
    const WirePath folder(command.item.begin(), command.item.end() - 1);
    const auto name = WireOf({command.item.back()}, TRAN_FILE_MOVE);
    const auto from = WireOf(folder, TRAN_FILE_MOVE);
    const auto into = WireOf(command.destination, TRAN_FILE_MOVE);
    if (!name || !from || !into) return;
    // Both folders end in the separator; the root alone is the separator.
    const std::string filePath = from->empty() ? std::string() : *from + kFilePathSeparator;
    const std::string destPath = *into + kFilePathSeparator;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFileMove(id, *name, filePath, destPath);
    if (!request) return m_context.events.ReportUnsendable("The file path");
    const EventSink& events = m_context.events;
    const bool withSource = !filePath.empty();
    events.AddTask("Moving files...", id, kEngineTaskType);
    events.UpdateTask(id, withSource ? 4 : 5);
    m_context.session.SendData(*request);
    if (withSource) {
        for (int32_t value : {5, 6, 7, 8}) events.UpdateTask(id, value);
    } else {
        for (int32_t value : {6, 7, 9}) events.UpdateTask(id, value);
    }
    // Nothing waits for the reply: only a failure is reported.
    events.RemoveTask(id);
}

void FilesHandler::Get(const FileGet& command)
{
    if (command.folder) {
        // Servers grant a folder as a "file" of its size and then break off.
        m_context.events.Alert("Error",
                               "\"" + ShownName(command.remote) +
                                   "\" is a folder; folders cannot be downloaded yet, only the "
                                   "files in them.",
                               kit::AlertKind::Stop, AlertReason::RequestUnsent);
        return;
    }
    if (command.remote.empty()) return;
    const auto remotePath = WireOf(command.remote, TRAN_FILE_GET);
    if (!remotePath) return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFileGet(id, *remotePath, command.dataOffset, 0);
    if (!request) return m_context.events.ReportUnsendable("The file path");
    PendingTransfer pending{id,   command.localPath, *remotePath, ShownName(command.remote),
                            true, command.dataOffset};
    if (command.remote.size() > 1)
        SendTransferRequest(*request, std::move(pending), "Downloading file ...", {3, 5, 6, 8});
    else
        SendTransferRequest(*request, std::move(pending), "Downloading file ...", {4, 6, 8});
}

void FilesHandler::Put(const FilePut& command)
{
    if (command.remote.empty()) return;
    const auto remotePath = WireOf(command.remote, TRAN_FILE_PUT);
    if (!remotePath) return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFilePut(id, *remotePath, command.resume,
                                      UploadTransferSize(*remotePath, command.localPath));
    if (!request) return m_context.events.ReportUnsendable("The file path");
    PendingTransfer pending{id, command.localPath, *remotePath, ShownName(command.remote), false,
                            0};
    if (command.remote.size() > 1)
        SendTransferRequest(*request, std::move(pending), "Uploading file ...", {4, 6, 7, 9});
    else
        SendTransferRequest(*request, std::move(pending), "Uploading file ...", {5, 7, 9});
}

void FilesHandler::GetFolder(const FolderGet& command)
{
    // The root is no folder one can ask for.
    if (command.remote.empty()) return;
    const auto remotePath = WireOf(command.remote, TRAN_FOLDER_GET);
    if (!remotePath) return;
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFolderGet(id, *remotePath);
    if (!request) return m_context.events.ReportUnsendable("The folder path");
    PendingTransfer pending{id, command.localPath, *remotePath, ShownName(command.remote), true, 0};
    pending.folder = true;
    SendTransferRequest(*request, std::move(pending), "Downloading folder ...", {4, 6, 8});
}

void FilesHandler::PutFolder(const FolderPut& command)
{
    if (command.remote.empty()) return;
    WirePath remote = command.remote;
    if (WireName& name = remote.back(); !name.FromServer()) {
        // The folder's own name obeys what its items' names do.
        std::string why;
        if (!FolderUploadTree::WireFormOf(name.text, m_context.text.Encoding(), &name.wire, &why)) {
            m_context.events.Alert("Upload Folder",
                                   "Could not upload the folder " + command.localPath + ": " + why,
                                   kit::AlertKind::Stop, AlertReason::RequestUnsent);
            return;
        }
        // A wire form holding the separator is typed text again, which WireOf refuses.
        if (name.wire.find(kFilePathSeparator) != std::string::npos) name.wire.clear();
    }
    const auto remotePath = WireOf(remote, TRAN_FOLDER_PUT);
    if (!remotePath) return;
    // The walk reads names only; a folder of thousands of files takes a moment of the engine's
    // thread, never the window's.
    FolderUploadTree tree(command.localPath, m_context.text.Encoding());
    if (!tree.IsOpen()) {
        m_context.events.Alert(
            "Error",
            "Could not open localfolder...\n" + command.localPath + "\n" + std::strerror(errno),
            kit::AlertKind::Stop, AlertReason::RequestUnsent);
        return;
    }
    tree.Walk();
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request =
        BuildFolderPut(id, *remotePath, tree.TransferSize(), uint32_t(tree.Entries().size()));
    if (!request) return m_context.events.ReportUnsendable("The folder path");
    PendingTransfer pending{id, command.localPath, *remotePath, ShownName(command.remote), false,
                            0};
    pending.folder = true;
    pending.entries = tree.Entries();
    pending.leftOut = tree.LeftOutItems();
    pending.transferSize = tree.TransferSize();
    SendTransferRequest(*request, std::move(pending), "Uploading folder ...", {4, 6, 8});
}

void FilesHandler::SendTransferRequest(const Bytes& request, PendingTransfer pending,
                                       const char* label, std::initializer_list<int32_t> afterSend)
{
    const uint32_t id = pending.id;
    const EventSink& events = m_context.events;
    events.AddTask(label, id, kEngineTaskType);
    {
        kit::AutoLock lock(m_context.listLock);
        pending.sentAt = m_context.clock.NowSeconds();
        m_transfers.push_back(std::move(pending));
        m_context.session.AddTaskList(id, TASK_TRANSFER);
    }
    events.UpdateTask(id, 2);
    m_context.session.SendData(request);
    for (int32_t value : afterSend) events.UpdateTask(id, value);
}

// --- Replies ---

std::optional<int32_t> FilesHandler::TakePendingListing(uint32_t id)
{
    kit::AutoLock lock(m_context.listLock);
    auto found = std::find_if(m_listings.begin(), m_listings.end(),
                              [id](const PendingListing& entry) { return entry.id == id; });
    if (found == m_listings.end()) return std::nullopt;
    const int32_t index = found->index;
    m_listings.erase(found);
    return index;
}

void FilesHandler::ReceiveList(std::span<const uint8_t> transaction)
{
    const std::optional<int32_t> pending = TakePendingListing(IdOf(transaction));
    // Index 0 asks for nothing to be shown: the keep-alive.
    if (!pending || *pending == 0) return;

    EngineSession& session = m_context.session;
    const bool extended = session.IsKobaltrineMode();
    FileList list{*pending, {}, extended};
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        if (field.id != FIELD_FOLDER_ENTRY) return session.Walking();
        // A name that claims more than its field holds is taken up to the field's end.
        auto entry = ReadFolderEntry(field.data, extended);
        if (!entry) return session.Walking();
        std::string text = m_context.text.FromWire(entry->name);
        list.entries.push_back(FileEntry{WireName{std::move(entry->name), std::move(text)},
                                         std::move(entry->type), std::move(entry->creator),
                                         entry->size, extended ? entry->modified : 0});
        return session.Walking();
    });
    // Half a listing is not shown as if it were the folder.
    if (!session.Walking()) return;
    m_context.events.ToApplication(kit::Message::Of(H_FILE_LIST_RECEIVED, std::move(list)));
}

void FilesHandler::ReceiveListFailure(uint32_t id, const std::string& text)
{
    const std::optional<int32_t> pending = TakePendingListing(id);
    if (!pending || *pending == 0) return;
    m_context.events.ToApplication(
        kit::Message::Of(MSG_FILE_LIST_FAILED, FileListFailed{*pending, text}));
}

void FilesHandler::ReceiveInfo(std::span<const uint8_t> transaction)
{
    const FieldList fields = FieldList::FromTransaction(transaction);
    // Field 213 comes with the others and says nothing the window shows.
    std::string text;
    text += "File name: " + fields.Text(FIELD_FILE_NAME) + "\n";
    text += "File type: " + CodeText(fields.Text(FIELD_FILE_TYPE)) + "\n";
    text += "Creator: " + CodeText(fields.Text(FIELD_FILE_CREATOR)) + "\n";
    text += "Size: " + std::to_string(fields.Integer64(FIELD_FILE_SIZE, 0)) + "\n";
    // Each date text ends in its own line break; a missing one (mobius, for a file that is not
    // there) still ends its line.
    for (const auto& [label, id] :
         {std::pair{"Created: ", FIELD_CREATE_DATE}, std::pair{"Modified: ", FIELD_MODIFY_DATE}}) {
        const std::string date = FileDateText(fields, id);
        text += label + (date.empty() ? std::string("\n") : date);
    }
    text += "Comment:\n" + fields.Text(FIELD_FILE_COMMENT) + "\n";
    FileInfo info;
    info.title = "File information";
    info.text = m_context.text.FromWire(std::move(text));
    info.name = m_context.text.FromWire(fields.Text(FIELD_FILE_NAME));
    info.type = CodeText(fields.Text(FIELD_FILE_TYPE));
    info.creator = CodeText(fields.Text(FIELD_FILE_CREATOR));
    info.size = fields.Integer64(FIELD_FILE_SIZE, 0);
    for (const auto& [date, id] : {std::pair{&info.created, FIELD_CREATE_DATE},
                                   std::pair{&info.modified, FIELD_MODIFY_DATE}}) {
        const Field* field = fields.Find(id);
        const auto read = field ? ReadHotlineDate(field->data) : std::nullopt;
        if (const auto seconds = read ? HotlineDateToUnix(*read) : std::nullopt) *date = *seconds;
    }
    info.comment = m_context.text.FromWire(fields.Text(FIELD_FILE_COMMENT));
    m_context.events.ToApplication(kit::Message::Of(MSG_FILE_INFO_RECEIVED, std::move(info)));
}

std::optional<FilesHandler::PendingTransfer> FilesHandler::TakePendingTransfer(uint32_t id)
{
    kit::AutoLock lock(m_context.listLock);
    // The newest entry: after a reconnect the newer request owns an id.
    auto found = std::find_if(m_transfers.rbegin(), m_transfers.rend(),
                              [id](const PendingTransfer& entry) { return entry.id == id; });
    if (found == m_transfers.rend()) return std::nullopt;
    PendingTransfer pending = std::move(*found);
    m_transfers.erase(std::next(found).base());
    return pending;
}

bool FilesHandler::IsTransferPending(uint32_t id) const
{
    kit::AutoLock lock(m_context.listLock);
    return std::any_of(m_transfers.begin(), m_transfers.end(),
                       [id](const PendingTransfer& p) { return p.id == id; });
}

void FilesHandler::ExpireTransferRequests()
{
    std::vector<PendingTransfer> expired;
    {
        kit::AutoLock lock(m_context.listLock);
        // The clock is read only while a request waits: an idle pass reads it for the
        // keep-alive alone.
        if (m_transfers.empty()) return;
        const int64_t now = m_context.clock.NowSeconds();
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            if (now - it->sentAt < kTransferReplyLimitSeconds) {
                ++it;
                continue;
            }
            m_context.session.RemoveTaskList(HLTASK{it->id, TASK_TRANSFER});
            expired.push_back(std::move(*it));
            it = m_transfers.erase(it);
        }
    }
    for (const PendingTransfer& pending : expired) {
        m_context.events.RemoveTask(pending.id);
        const std::string& name = pending.shownName;
        m_context.events.Alert("Error",
                               pending.download
                                   ? "Downloading " + name +
                                         ": the server does not answer this request. Nothing "
                                         "was written."
                                   : "Uploading " + name +
                                         ": the server does not answer this request. Nothing "
                                         "was sent.",
                               kit::AlertKind::Stop, AlertReason::NoAnswer);
    }
}

TransferGrant FilesHandler::GrantOf(GrantKind kind, const PendingTransfer& pending) const
{
    TransferGrant grant;
    grant.kind = kind;
    grant.task = pending.id;
    grant.localPath = pending.localPath;
    grant.remotePath = pending.remotePath;
    grant.address = m_context.session.ServerAddress();
    grant.port = m_context.session.ServerPort();
    grant.tlsFingerprint = m_context.session.ServerFingerprint();
    return grant;
}

void FilesHandler::PostGrant(uint32_t what, TransferGrant grant) const
{
    m_context.events.ToTaskWindow(kit::Message::Of(what, std::move(grant)));
}

void FilesHandler::ReceiveGrant(std::span<const uint8_t> transaction)
{
    auto pending = TakePendingTransfer(IdOf(transaction));
    // A grant nobody asked for (or whose request already failed) starts nothing.
    if (!pending) return;
    const FieldList fields = FieldList::FromTransaction(transaction);
    const auto ref = uint32_t(fields.Integer(FIELD_TRANSFER_REF, 0));
    const auto queue = uint32_t(fields.Integer(FIELD_QUEUE_POSITION, 0));
    if (pending->folder && pending->download) {
        TransferGrant grant = GrantOf(GrantKind::FolderDownload, *pending);
        grant.ref = ref;
        grant.queue = queue;
        grant.transferSize = fields.Integer64(FIELD_TRANSFER_SIZE, 0);
        grant.items = uint32_t(fields.Integer(FIELD_FOLDER_ITEM_COUNT, 0));
        return PostGrant(MSG_FOLDER_DOWNLOAD_GRANTED, std::move(grant));
    }
    if (pending->folder) {
        TransferGrant grant = GrantOf(GrantKind::FolderUpload, *pending);
        grant.ref = ref;
        grant.queue = queue;
        grant.transferSize = pending->transferSize;
        grant.items = uint32_t(pending->entries.size());
        grant.entries = std::move(pending->entries);
        grant.leftOut = std::move(pending->leftOut);
        return PostGrant(MSG_FOLDER_UPLOAD_GRANTED, std::move(grant));
    }
    if (pending->download) {
        TransferGrant grant = GrantOf(GrantKind::FileDownload, *pending);
        grant.ref = ref;
        grant.queue = queue;
        // `size` is what the connection carries (the whole object, headers included), not the
        // file's size; `fileSize` is the file's, when the server says.
        grant.size = uint32_t(fields.Integer(FIELD_TRANSFER_SIZE, 0));
        grant.transferSize = fields.Integer64(FIELD_TRANSFER_SIZE, 0);
        if (fields.Has(FIELD_FILE_SIZE)) grant.fileSize = fields.Integer64(FIELD_FILE_SIZE, 0);
        grant.dataOffset = pending->dataOffset;
        return PostGrant(MSG_DOWNLOAD_GRANTED, std::move(grant));
    }
    TransferGrant grant = GrantOf(GrantKind::FileUpload, *pending);
    grant.ref = ref;
    grant.queue = queue;
    if (const Field* resume = fields.Find(FIELD_RESUME_DATA)) {
        // A record too short to hold the data fork offset means the server holds nothing.
        grant.size = ReadResumeDataOffset(resume->data).value_or(0);
    }
    PostGrant(MSG_UPLOAD_GRANTED, std::move(grant));
}

void FilesHandler::ReceiveQueuePosition(std::span<const uint8_t> transaction)
{
    // The transfer list knows its transfers by reference number; nothing here waits for it.
    const FieldList fields = FieldList::FromTransaction(transaction);
    m_context.events.ToTaskWindow(kit::Message::Of(
        MSG_QUEUE_POSITION, QueuePosition{uint32_t(fields.Integer(FIELD_TRANSFER_REF, 0)),
                                          uint32_t(fields.Integer(FIELD_QUEUE_POSITION, 0))}));
}

// --- Pending lists ---

void FilesHandler::Clear()
{
    kit::AutoLock lock(m_context.listLock);
    m_listings.clear();
    m_transfers.clear();
}

size_t FilesHandler::PendingEntryCount() const
{
    kit::AutoLock lock(m_context.listLock);
    return m_listings.size() + m_transfers.size();
}

void FilesHandler::DropPending(const HLTASK& task)
{
    kit::AutoLock lock(m_context.listLock);
    const auto sameId = [&task](const auto& entry) { return entry.id == task.id; };
    if (task.type == TASK_FILE_LIST) m_listings.remove_if(sameId);
    if (task.type == TASK_TRANSFER) m_transfers.remove_if(sameId);
}

}  // namespace hl
