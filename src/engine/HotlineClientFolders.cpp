// Whole-folder transfers: the folder download request (210) and its grant with the item
// count. The transfer itself is a FolderDownloadJob's.

#include "engine/HotlineClient.h"

#include "engine/FieldList.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/Requests.h"

void HotlineClient::SendFolderGet(const std::string& remotePath, const std::string& localPath)
{
    // The root is no folder one can ask for.
    if (hl::SplitPath(remotePath, hl::kFilePathSeparator).empty()) return;
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildFolderGet(id, remotePath);
    if (!request) return ReportUnsendable("The folder path");
    AddTask("Downloading folder ...", id, kEngineTaskType);
    {
        kit::AutoLock lock(m_listLock);
        PendingTransfer pending{id, localPath, remotePath, true, 0, m_clock->NowSeconds()};
        pending.folder = true;
        m_transferRequests.push_back(std::move(pending));
        m_tasks.push_back(HLTASK{id, TASK_TRANSFER});
    }
    UpdateTask(id, 2);
    SendData(*request);
    for (int32_t value : {4, 6, 8}) UpdateTask(id, value);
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
