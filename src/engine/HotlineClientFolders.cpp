// Whole-folder transfers: the folder download request (210) and its grant with the item
// count, and the folder upload request (213) with the walk of the local folder that gives its
// size and item count. The transfers themselves are a FolderDownloadJob's and a
// FolderUploadJob's.

#include "engine/HotlineClient.h"

#include "engine/FieldList.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/Requests.h"

#include <cstring>

void HotlineClient::SendFolderGet(const std::string& remotePath, const std::string& localPath)
{
    // The root is no folder one can ask for.
    if (hl::SplitPath(remotePath, hl::kFilePathSeparator).empty()) return;
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildFolderGet(id, remotePath);
    if (!request) return ReportUnsendable("The folder path");
    PendingTransfer pending{id, localPath, remotePath, true, 0};
    pending.folder = true;
    SendTransferRequest(*request, std::move(pending), "Downloading folder ...", {4, 6, 8});
}

void HotlineClient::ReceiveFolderGet(PendingTransfer pending)
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    kit::Message m = TransferGrant(MSG_FOLDER_DOWNLOAD_GRANTED, pending);
    m.AddInt32("ref", int32_t(fields.Integer(hl::FIELD_TRANSFER_REF, 0)));
    m.AddInt64("transfer_size", int64_t(fields.Integer64(hl::FIELD_TRANSFER_SIZE, 0)));
    m.AddInt32("items", int32_t(fields.Integer(hl::FIELD_FOLDER_ITEM_COUNT, 0)));
    m.AddInt32("queue", int32_t(fields.Integer(hl::FIELD_QUEUE_POSITION, 0)));
    PostToTaskWindow(std::move(m));
}

void HotlineClient::SendFolderPut(const std::string& remotePath, const std::string& localPath)
{
    if (hl::SplitPath(remotePath, hl::kFilePathSeparator).empty()) return;
    // The walk reads names only; a folder of thousands of files takes a moment of the engine's
    // thread, never the window's.
    hl::FolderUploadTree tree(localPath, WireEncoding());
    if (!tree.IsOpen()) {
        PostAlert("Error",
                  "Could not open localfolder...\n" + localPath + "\n" + std::strerror(errno),
                  kit::AlertKind::Stop);
        return;
    }
    tree.Walk();
    const uint32_t id = NextTransactionId();
    const auto request =
        hl::BuildFolderPut(id, remotePath, tree.TransferSize(), uint32_t(tree.Entries().size()));
    if (!request) return ReportUnsendable("The folder path");
    PendingTransfer pending{id, localPath, remotePath, false, 0};
    pending.folder = true;
    pending.entries = tree.Entries();
    pending.leftOut = tree.LeftOutItems();
    pending.transferSize = tree.TransferSize();
    SendTransferRequest(*request, std::move(pending), "Uploading folder ...", {4, 6, 8});
}

void HotlineClient::ReceiveFolderPut(PendingTransfer pending)
{
    const hl::FieldList fields = hl::FieldList::FromTransaction(Transaction());
    kit::Message m = TransferGrant(MSG_FOLDER_UPLOAD_GRANTED, pending);
    m.AddInt32("ref", int32_t(fields.Integer(hl::FIELD_TRANSFER_REF, 0)));
    m.AddInt32("size", 0);
    m.AddInt64("transfer_size", int64_t(pending.transferSize));
    m.AddInt32("items", int32_t(pending.entries.size()));
    m.AddInt32("queue", int32_t(fields.Integer(hl::FIELD_QUEUE_POSITION, 0)));
    hl::FolderUploadTree::AddTo(pending.entries, pending.leftOut, &m);
    PostToTaskWindow(std::move(m));
}
