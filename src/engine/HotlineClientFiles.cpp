// File requests: listings, folder creation, delete, move, file information, and the download
// and upload grants with the server's queue positions. The keep-alive is a listing of the
// root, so listings serve the connection as well.

#include "engine/HotlineClient.h"

#include "engine/DateText.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

namespace {

// How many levels a file path has; a path of none names nothing and sends nothing.
size_t LevelCount(std::string_view path)
{
    return hl::SplitPath(path, hl::kFilePathSeparator).size();
}

// What an upload's transfer connection will carry: the whole object with the file's name (the
// same bytes as field 201) and all of its data. A file that cannot be read counts as empty; the
// upload itself then says why it fails.
uint64_t UploadTransferSize(std::string_view remotePath, const std::string& localPath)
{
    const auto levels = hl::SplitPath(remotePath, hl::kFilePathSeparator);
    std::error_code error;
    uint64_t size = std::filesystem::file_size(localPath, error);
    if (error) size = 0;
    return hl::UploadObjectSize(levels.empty() ? 0 : levels.back().size(), size);
}

// The date text of field 208 or 209; empty when the field is missing or names no moment.
std::string FileDateText(const hl::FieldList& fields, uint16_t id)
{
    const hl::Field* field = fields.Find(id);
    if (!field) return {};
    const auto date = hl::ReadHotlineDate(field->data);
    return date ? hl::DateText(*date) : std::string();
}

}  // namespace

// --- Commands ---

void HotlineClient::OnMakeFolderCommand(const kit::Message& message)
{
    std::string full = message.GetString("path");
    if (!full.empty() && full.back() != hl::kFilePathSeparator) full += hl::kFilePathSeparator;
    full += message.GetString("text");
    SendMkDir(full);
}

void HotlineClient::OnMoveFileCommand(const kit::Message& message)
{
    // A move needs all three names; without one it would move the wrong thing.
    if (!message.HasField("file_name") || !message.HasField("file_path") ||
        !message.HasField("dest_path")) {
        return;
    }
    SendFileMove(message.GetString("file_name"), message.GetString("file_path"),
                 message.GetString("dest_path"));
}

std::string HotlineClient::ShownLastLevel(std::string_view remotePath) const
{
    const auto levels = hl::SplitPath(remotePath, hl::kFilePathSeparator);
    std::string name = levels.empty() ? std::string() : std::string(levels.back());
    if (const int32_t encoding = WireEncoding(); encoding != 0) {
        TextUtils::ConvertToUTF8(name, encoding - 1);
    }
    return name;
}

void HotlineClient::OnFileGetCommand(const kit::Message& message)
{
    const std::string remotePath = message.GetString("remotepath");
    if (message.GetString("type") == "fldr") {
        // Servers grant a folder as a "file" of its size and then break off.
        const std::string name = ShownLastLevel(remotePath);
        PostAlert("Error",
                  "\"" + name +
                      "\" is a folder; folders cannot be downloaded yet, only the files in them.",
                  kit::AlertKind::Stop);
        return;
    }
    SendFileGet(remotePath, message.GetString("localpath"),
                uint32_t(IntegerOf(message, "data_size")), 0);
}

// --- Requests ---

void HotlineClient::SendFileList(std::string_view path, int32_t index)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildFileList(id, path);
    if (!request) return ReportUnsendable("The folder path");
    {
        // Both entries go in before the request goes out, so the reply always finds them.
        kit::AutoLock lock(m_listLock);
        m_fileListRequests.push_back(PendingListing{id, index});
        m_tasks.push_back(HLTASK{id, TASK_FILE_LIST});
    }
    SendData(*request);
}

void HotlineClient::SendMkDir(std::string_view path)
{
    if (LevelCount(path) == 0) return;
    const auto request = hl::BuildMkDir(NextTransactionId(), path);
    if (!request) return ReportUnsendable("The folder name");
    SendData(*request);
}

void HotlineClient::SendFileDelete(std::string_view path)
{
    if (LevelCount(path) == 0) return;
    const auto request = hl::BuildFileDelete(NextTransactionId(), path);
    if (!request) return ReportUnsendable("The file path");
    SendData(*request);
}

void HotlineClient::SendGetFileInfo(std::string_view path)
{
    const size_t levels = LevelCount(path);
    if (levels == 0) return;
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildGetFileInfo(id, path);
    if (!request) return ReportUnsendable("The file path");
    AddTask("Getting file information ...", id, kEngineTaskType);
    AddTaskList(id, TASK_FILE_INFO);
    // The request goes out in one piece; the row still counts its parts.
    UpdateTask(id, 3);
    SendData(*request);
    for (int32_t value : {5, 7}) UpdateTask(id, value);
    if (levels > 1) UpdateTask(id, 9);
}

void HotlineClient::SendFileMove(std::string_view name, std::string_view filePath,
                                 std::string_view destPath)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildFileMove(id, name, filePath, destPath);
    if (!request) return ReportUnsendable("The file path");
    const bool withSource = !filePath.empty();
    AddTask("Moving files...", id, kEngineTaskType);
    UpdateTask(id, withSource ? 4 : 5);
    SendData(*request);
    if (withSource) {
        for (int32_t value : {5, 6, 7, 8}) UpdateTask(id, value);
    } else {
        for (int32_t value : {6, 7, 9}) UpdateTask(id, value);
    }
    // Nothing waits for the reply: only a failure is reported.
    RemoveTask(id);
}

void HotlineClient::SendFileGet(const std::string& remotePath, const std::string& localPath,
                                uint32_t dataOffset, uint32_t resourceOffset)
{
    const size_t levels = LevelCount(remotePath);
    if (levels == 0) return;
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildFileGet(id, remotePath, dataOffset, resourceOffset);
    if (!request) return ReportUnsendable("The file path");
    const PendingTransfer pending{id, localPath, remotePath, true, dataOffset};
    if (levels > 1)
        SendTransferRequest(*request, pending, "Downloading file ...", {3, 5, 6, 8});
    else
        SendTransferRequest(*request, pending, "Downloading file ...", {4, 6, 8});
}

void HotlineClient::SendFilePut(const std::string& remotePath, const std::string& localPath,
                                uint32_t resume, uint32_t)
{
    const size_t levels = LevelCount(remotePath);
    if (levels == 0) return;
    const uint32_t id = NextTransactionId();
    const auto request =
        hl::BuildFilePut(id, remotePath, resume, UploadTransferSize(remotePath, localPath));
    if (!request) return ReportUnsendable("The file path");
    const PendingTransfer pending{id, localPath, remotePath, false, 0};
    if (levels > 1)
        SendTransferRequest(*request, pending, "Uploading file ...", {4, 6, 7, 9});
    else
        SendTransferRequest(*request, pending, "Uploading file ...", {5, 7, 9});
}

void HotlineClient::SendTransferRequest(const hl::Bytes& request, PendingTransfer pending,
                                        const char* label, std::initializer_list<int32_t> afterSend)
{
    const uint32_t id = pending.id;
    AddTask(label, id, kEngineTaskType);
    {
        kit::AutoLock lock(m_listLock);
        pending.sentAt = m_clock->NowSeconds();
        m_transferRequests.push_back(std::move(pending));
        m_tasks.push_back(HLTASK{id, TASK_TRANSFER});
    }
    UpdateTask(id, 2);
    SendData(request);
    for (int32_t value : afterSend) UpdateTask(id, value);
}

// --- Replies ---

std::optional<int32_t> HotlineClient::TakePendingListing(uint32_t id)
{
    kit::AutoLock lock(m_listLock);
    auto found = std::find_if(m_fileListRequests.begin(), m_fileListRequests.end(),
                              [id](const PendingListing& entry) { return entry.id == id; });
    if (found == m_fileListRequests.end()) return std::nullopt;
    const int32_t index = found->index;
    m_fileListRequests.erase(found);
    return index;
}

void HotlineClient::ReceiveFileList()
{
    const std::optional<int32_t> pending = TakePendingListing(TransactionIdOf());
    if (!pending) return;
    const int32_t index = *pending;
    // Index 0 asks for nothing to be shown: the keep-alive.
    if (index == 0) return;

    const bool extended = m_kobaltrineMode.load();
    kit::Message m(H_FILE_LIST_RECEIVED);
    m.AddInt32("index", index);
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id != hl::FIELD_FOLDER_ENTRY) return Walking();
        // A name that claims more than its field holds is taken up to the field's end.
        const auto entry = hl::ReadFolderEntry(field.data, extended);
        if (!entry) return Walking();
        m.AddString("creator", entry->creator);
        m.AddString("type", entry->type);
        m.AddInt32("size", int32_t(entry->size));
        m.AddString("name", entry->name);
        if (extended) m.AddInt32("modified", int32_t(entry->modified));
        return Walking();
    });
    // Half a listing is not shown as if it were the folder.
    if (!Walking()) return;
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveFileListError()
{
    const std::optional<int32_t> pending = TakePendingListing(TransactionIdOf());
    if (!pending) return;
    const int32_t index = *pending;
    if (index == 0) return;
    std::string text;
    for (const std::string& part : ReplyErrorTexts()) text += (text.empty() ? "" : "\n") + part;
    kit::Message m(MSG_FILE_LIST_FAILED);
    m.AddInt32("index", index);
    m.AddString("text", text);
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveFileInfo()
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    // Field 213 comes with the others and says nothing the window shows.
    std::string text;
    text += "File name: " + fields.Text(hl::FIELD_FILE_NAME) + "\n";
    text += "File type: " + hl::CodeText(fields.Text(hl::FIELD_FILE_TYPE)) + "\n";
    text += "Creator: " + hl::CodeText(fields.Text(hl::FIELD_FILE_CREATOR)) + "\n";
    text += "Size: " + std::to_string(fields.Integer64(hl::FIELD_FILE_SIZE, 0)) + "\n";
    // Each date text ends in its own line break; a missing one (mobius, for a file that is not
    // there) still ends its line.
    for (const auto& [label, id] : {std::pair{"Created: ", hl::FIELD_CREATE_DATE},
                                    std::pair{"Modified: ", hl::FIELD_MODIFY_DATE}}) {
        const std::string date = FileDateText(fields, id);
        text += label + (date.empty() ? std::string("\n") : date);
    }
    text += "Comment:\n" + fields.Text(hl::FIELD_FILE_COMMENT) + "\n";
    if (const int32_t encoding = WireEncoding(); encoding != 0) {
        TextUtils::ConvertToUTF8(text, encoding - 1);
    }
    kit::Message m(MSG_FILE_INFO_RECEIVED);
    m.AddString("title", "File information");
    m.AddString("text", text);
    // The same, field by field, for a reader that is not a person (names in wire bytes).
    m.AddString("name", fields.Text(hl::FIELD_FILE_NAME));
    m.AddString("type", hl::CodeText(fields.Text(hl::FIELD_FILE_TYPE)));
    m.AddString("creator", hl::CodeText(fields.Text(hl::FIELD_FILE_CREATOR)));
    m.AddInt64("size", fields.Integer64(hl::FIELD_FILE_SIZE, 0));
    for (const auto& [key, id] : {std::pair{"created", hl::FIELD_CREATE_DATE},
                                  std::pair{"modified", hl::FIELD_MODIFY_DATE}}) {
        const hl::Field* field = fields.Find(id);
        const auto date = field ? hl::ReadHotlineDate(field->data) : std::nullopt;
        if (const auto seconds = date ? hl::HotlineDateToUnix(*date) : std::nullopt)
            m.AddInt64(key, *seconds);
    }
    m.AddString("comment", fields.Text(hl::FIELD_FILE_COMMENT));
    PostToApplication(std::move(m));
}

std::optional<HotlineClient::PendingTransfer> HotlineClient::TakePendingTransfer(uint32_t id)
{
    kit::AutoLock lock(m_listLock);
    // The newest entry: after a reconnect the newer request owns an id.
    auto found = std::find_if(m_transferRequests.rbegin(), m_transferRequests.rend(),
                              [id](const PendingTransfer& entry) { return entry.id == id; });
    if (found == m_transferRequests.rend()) return std::nullopt;
    PendingTransfer pending = std::move(*found);
    m_transferRequests.erase(std::next(found).base());
    return pending;
}

void HotlineClient::ExpireTransferRequests()
{
    std::vector<PendingTransfer> expired;
    {
        kit::AutoLock lock(m_listLock);
        // The clock is read only while a request waits: an idle pass reads it for the
        // keep-alive alone.
        if (m_transferRequests.empty()) return;
        const int64_t now = m_clock->NowSeconds();
        for (auto it = m_transferRequests.begin(); it != m_transferRequests.end();) {
            if (now - it->sentAt < kTransferReplyLimitSeconds) {
                ++it;
                continue;
            }
            const uint32_t id = it->id;
            std::erase_if(m_tasks, [id](const HLTASK& task) {
                return task.id == id && task.type == TASK_TRANSFER;
            });
            expired.push_back(std::move(*it));
            it = m_transferRequests.erase(it);
        }
    }
    for (const PendingTransfer& pending : expired) {
        RemoveTask(pending.id);
        const std::string name = ShownLastLevel(pending.remotePath);
        PostAlert("Error",
                  pending.download ? "Downloading " + name +
                                         ": the server does not answer this request. Nothing "
                                         "was written."
                                   : "Uploading " + name +
                                         ": the server does not answer this request. Nothing "
                                         "was sent.",
                  kit::AlertKind::Stop);
    }
}

void HotlineClient::ReceiveTransfer()
{
    auto pending = TakePendingTransfer(TransactionIdOf());
    // A grant nobody asked for (or whose request already failed) starts nothing.
    if (!pending) return;
    if (pending->folder) {
        if (pending->download) return ReceiveFolderGet(std::move(*pending));
        ReceiveFolderPut(std::move(*pending));
    } else if (pending->download) {
        ReceiveFileGet(std::move(*pending));
    } else {
        ReceiveFilePut(std::move(*pending));
    }
}

kit::Message HotlineClient::TransferGrant(uint32_t what, const PendingTransfer& pending) const
{
    kit::Message m(what);
    m.AddInt32("task", int32_t(pending.id));
    m.AddString("localpath", pending.localPath);
    m.AddString("remotepath", pending.remotePath);
    m.AddString("address", ServerAddress());
    m.AddInt16("port", int16_t(ServerPort()));
    m.AddString("tls_fingerprint", ServerFingerprint());
    m.AddBool("download", pending.download);
    return m;
}

void HotlineClient::ReceiveFileGet(PendingTransfer pending)
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    kit::Message m = TransferGrant(MSG_DOWNLOAD_GRANTED, pending);
    m.AddInt32("ref", int32_t(fields.Integer(hl::FIELD_TRANSFER_REF, 0)));
    // "size" is what the connection carries (the whole object, headers included), not the
    // file's size; "file_size" is the file's, when the server says.
    m.AddInt32("size", int32_t(fields.Integer(hl::FIELD_TRANSFER_SIZE, 0)));
    m.AddInt64("transfer_size", int64_t(fields.Integer64(hl::FIELD_TRANSFER_SIZE, 0)));
    if (fields.Has(hl::FIELD_FILE_SIZE)) {
        m.AddInt64("file_size", int64_t(fields.Integer64(hl::FIELD_FILE_SIZE, 0)));
    }
    m.AddInt32("queue", int32_t(fields.Integer(hl::FIELD_QUEUE_POSITION, 0)));
    m.AddInt32("data_size", int32_t(pending.dataOffset));
    PostToTaskWindow(std::move(m));
}

void HotlineClient::ReceiveFilePut(PendingTransfer pending)
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    uint32_t held = 0;
    if (const hl::Field* resume = fields.Find(hl::FIELD_RESUME_DATA)) {
        // A record too short to hold the data fork offset means the server holds nothing.
        held = hl::ReadResumeDataOffset(resume->data).value_or(0);
    }
    kit::Message m = TransferGrant(MSG_UPLOAD_GRANTED, pending);
    m.AddInt32("ref", int32_t(fields.Integer(hl::FIELD_TRANSFER_REF, 0)));
    m.AddInt32("size", int32_t(held));
    m.AddInt32("queue", int32_t(fields.Integer(hl::FIELD_QUEUE_POSITION, 0)));
    PostToTaskWindow(std::move(m));
}

void HotlineClient::ReceiveUpdateQueue()
{
    // The transfer list knows its transfers by reference number; nothing here waits for it.
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    kit::Message m(MSG_QUEUE_POSITION);
    m.AddInt32("queue", int32_t(fields.Integer(hl::FIELD_QUEUE_POSITION, 0)));
    m.AddInt32("ref", int32_t(fields.Integer(hl::FIELD_TRANSFER_REF, 0)));
    PostToTaskWindow(std::move(m));
}
