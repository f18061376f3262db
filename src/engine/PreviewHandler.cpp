/*
 * Asks the server for file previews and tells the application how each request ended, using the
 * token the asker supplied. A request is recorded in a pending list before it is sent; a grant, a
 * refusal, a failed send, a timeout or a closed connection then takes it out again. Replies are
 * matched to it by transaction id. The list is guarded by the context's list lock, since whoever
 * removes an entry is the one who reports on its token.
 */
#include "engine/PreviewHandler.h"

#include "engine/EngineClock.h"
#include "engine/EventSink.h"
#include "engine/FieldList.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PathField.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "kit/Locker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hl {

void PreviewHandler::Request(const PreviewGet& command)
{
    if (command.remote.empty()) return Fail(command.token, "no file was named");
    std::string path;
    for (const WireName& level : command.remote) {
        if (!path.empty()) path += kFilePathSeparator;
        // Levels come from a listing; a typed one is given the server's encoding, and one
        // whose encoding holds the separator would name another item.
        const std::string wire =
            level.FromServer() ? level.wire : m_context.text.ToWire(level.text);
        // Only typed levels are checked here. A level that came from the server goes back byte for
        // byte.
        if (!level.FromServer() && wire.find(kFilePathSeparator) != std::string::npos)
            return Fail(command.token,
                        "\"" + level.text + "\" cannot be named to the server in this encoding");
        path += wire;
    }
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildFilePreview(id, path);
    // Nothing has been recorded yet at this point, so a path that cannot be encoded leaves no
    // entry to undo.
    if (!request) return Fail(command.token, "the file's path is too long to send");
    {
        // In before the request goes out, so that the reply always finds it.
        kit::AutoLock lock(m_context.listLock);
        m_pending.push_back(Pending{id, command.token, m_context.clock.NowSeconds()});
        m_context.session.AddTaskList(id, TASK_PREVIEW);
    }
    if (m_context.session.SendData(*request) < 0) {
        // The entry may already have been taken by another path, such as Clear. Then its outcome
        // is settled there, and the asker must not be told a second time.
        if (const auto pending = Take(id)) {
            m_context.session.RemoveTaskList(HLTASK{id, TASK_PREVIEW});
            Fail(pending->token, "the request could not be sent");
        }
    }
}

// Finding and erasing happen under one lock, so two callers with the same id cannot both get the
// entry. The copy stays valid after the erase.
std::optional<PreviewHandler::Pending> PreviewHandler::Take(uint32_t id)
{
    kit::AutoLock lock(m_context.listLock);
    const auto found = std::find_if(m_pending.begin(), m_pending.end(),
                                    [id](const Pending& p) { return p.id == id; });
    if (found == m_pending.end()) return std::nullopt;
    const Pending taken = *found;
    m_pending.erase(found);
    return taken;
}

void PreviewHandler::Fail(uint32_t token, std::string text) const
{
    m_context.events.ToApplication(
        kit::Message::Of(MSG_PREVIEW_FAILED, PreviewFailed{token, std::move(text)}));
}

void PreviewHandler::ReceiveGrant(std::span<const uint8_t> transaction)
{
    const auto header = TransactionHeader::Parse(transaction);
    const auto pending = header ? Take(header->id) : std::nullopt;
    // A reply whose header does not parse, or whose request has already expired or been dropped,
    // ends here without an event.
    if (!pending) return;
    const FieldList fields = FieldList::FromTransaction(transaction);
    PreviewGrant grant;
    grant.token = pending->token;
    grant.ref = uint32_t(fields.Integer(FIELD_TRANSFER_REF, 0));
    grant.queue = uint32_t(fields.Integer(FIELD_QUEUE_POSITION, 0));
    grant.transferSize = fields.Integer64(FIELD_TRANSFER_SIZE, 0);
    // The file size is set only when the server sent it, so that a missing size is not turned into
    // a reported 0.
    if (fields.Has(FIELD_FILE_SIZE)) grant.fileSize = fields.Integer64(FIELD_FILE_SIZE, 0);
    grant.address = m_context.session.ServerAddress();
    grant.port = m_context.session.ServerPort();
    grant.tlsFingerprint = m_context.session.ServerFingerprint();
    m_context.events.ToApplication(kit::Message::Of(MSG_PREVIEW_GRANTED, std::move(grant)));
}

void PreviewHandler::Refused(uint32_t id, const std::string& text)
{
    if (const auto pending = Take(id))
        Fail(pending->token, text.empty() ? "the server refused it" : text);
}

// Entries are removed under the lock but reported after it is released, so the events are posted
// without holding it.
void PreviewHandler::Expire()
{
    std::vector<Pending> expired;
    {
        kit::AutoLock lock(m_context.listLock);
        if (m_pending.empty()) return;
        const int64_t now = m_context.clock.NowSeconds();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            // A request sent at second 100 still waits at 129 and is given up at 130, when the
            // difference reaches the limit of 30.
            if (now - it->sentAt < kReplyLimitSeconds) {
                ++it;
                continue;
            }
            m_context.session.RemoveTaskList(HLTASK{it->id, TASK_PREVIEW});
            expired.push_back(*it);
            // The erase returns the next entry, so the loop must not advance the iterator on this
            // branch.
            it = m_pending.erase(it);
        }
    }
    for (const Pending& p : expired) Fail(p.token, "the server does not answer this request");
}

void PreviewHandler::Clear()
{
    kit::AutoLock lock(m_context.listLock);
    for (const Pending& p : m_pending) Fail(p.token, "the connection was closed");
    m_pending.clear();
}

// Removes the entry without posting anything to the asker.
void PreviewHandler::Drop(const HLTASK& task)
{
    kit::AutoLock lock(m_context.listLock);
    m_pending.remove_if([&task](const Pending& p) { return p.id == task.id; });
}

bool PreviewHandler::IsPending(uint32_t id) const
{
    kit::AutoLock lock(m_context.listLock);
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [id](const Pending& p) { return p.id == id; });
}

size_t PreviewHandler::PendingCount() const
{
    kit::AutoLock lock(m_context.listLock);
    return m_pending.size();
}

}  // namespace hl
