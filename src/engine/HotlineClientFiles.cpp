// Folder listings. The keep-alive is a listing of the root, so the engine needs these before
// the rest of the file requests.

#include "engine/HotlineClient.h"

#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"

#include <algorithm>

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

void HotlineClient::ReceiveFileList()
{
    const uint32_t id = TransactionIdOf();
    int32_t index = 0;
    {
        kit::AutoLock lock(m_listLock);
        auto found = std::find_if(m_fileListRequests.begin(), m_fileListRequests.end(),
                                  [id](const PendingListing& entry) { return entry.id == id; });
        if (found == m_fileListRequests.end()) return;
        index = found->index;
        m_fileListRequests.erase(found);
    }
    // Index 0 asks for nothing to be shown: the keep-alive.
    if (index == 0) return;

    const bool extended = m_kobaltrineMode.load();
    kit::Message m(H_FILE_LIST_RECEIVED);
    m.AddInt32("index", index);
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        if (field.id != hl::FIELD_FOLDER_ENTRY) return;
        const auto entry = hl::ReadFolderEntry(field.data, extended);
        if (!entry) return;
        m.AddString("creator", entry->creator);
        m.AddString("type", entry->type);
        m.AddInt32("size", int32_t(entry->size));
        m.AddString("name", entry->name);
        if (extended) m.AddInt32("modified", int32_t(entry->modified));
    });
    PostToApplication(std::move(m));
}
