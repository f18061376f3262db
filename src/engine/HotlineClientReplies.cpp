// Requests that wait for their replies, matched by transaction id alone (servers answer out of
// order), and the end of those that a server never answers.

#include "engine/HotlineClient.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/RequestMessages.h"
#include "engine/TransactionHeader.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The ticket of the command the looper runs now; the first request it writes takes it. Only
// the looper thread sets it, and requests written on other threads never see it.
thread_local int32_t t_ticket = 0;

// Requests that servers never answer when they succeed: nothing is waited for.
bool AnsweredOnlyOnFailure(uint16_t type)
{
    switch (type) {
        case hl::TRAN_CHAT_SEND:
        case hl::TRAN_CHAT_INVITE:
        case hl::TRAN_CHAT_DECLINE:
        case hl::TRAN_CHAT_LEAVE:
        case hl::TRAN_CHAT_SET_TOPIC:
        case hl::TRAN_USER_CHANGE:
            return true;
        default:
            return false;
    }
}

// Transfers have a time limit of their own, with texts that name the file.
bool IsTransfer(uint16_t type)
{
    return type == hl::TRAN_FILE_GET || type == hl::TRAN_FILE_PUT || type == hl::TRAN_FOLDER_GET ||
           type == hl::TRAN_FOLDER_PUT;
}

std::string_view RequestLabel(uint16_t type)
{
    switch (type) {
        case hl::TRAN_LOGIN:
            return "Logging in";
        case hl::TRAN_USER_LIST:
            return "Getting the user list";
        case hl::TRAN_USER_GET_INFO:
            return "Getting user information";
        case hl::TRAN_MESSAGE_SEND:
            return "Sending a message";
        case hl::TRAN_USER_KICK:
            return "Disconnecting a user";
        case hl::TRAN_CHAT_CREATE:
            return "Creating a private chat";
        case hl::TRAN_CHAT_JOIN:
            return "Joining a private chat";
        case hl::TRAN_FILE_LIST:
            return "Listing a folder";
        case hl::TRAN_FILE_INFO:
            return "Getting file information";
        case hl::TRAN_FILE_DELETE:
            return "Deleting";
        case hl::TRAN_MAKE_FOLDER:
            return "Creating a folder";
        case hl::TRAN_FILE_MOVE:
            return "Moving";
        case hl::TRAN_NEWS_GET_FILE:
            return "Getting the news";
        case hl::TRAN_NEWS_POST:
            return "Posting news";
        case hl::TRAN_NEWS_DIR_LIST:
            return "Listing news";
        case hl::TRAN_NEWS_CATEGORY:
            return "Listing news articles";
        case hl::TRAN_NEWS_GET_ARTICLE:
            return "Getting a news article";
        case hl::TRAN_NEWS_POST_THREAD:
            return "Posting a news article";
        case hl::TRAN_NEWS_DELETE_THREAD:
        case hl::TRAN_NEWS_DELETE_CATEGORY:
            return "Deleting news";
        case hl::TRAN_NEWS_CREATE_FOLDER:
        case hl::TRAN_NEWS_CREATE_CATEGORY:
            return "Creating news";
        case hl::TRAN_ACCOUNT_LIST:
            return "Listing accounts";
        case hl::TRAN_ACCOUNT_GET:
            return "Reading an account";
        case hl::TRAN_ACCOUNT_NEW:
            return "Creating an account";
        case hl::TRAN_ACCOUNT_SET:
            return "Changing an account";
        case hl::TRAN_ACCOUNT_DELETE:
            return "Deleting an account";
        case hl::TRAN_USER_BROADCAST:
            return "Broadcasting";
        default:
            return "A request";
    }
}

}  // namespace

void HotlineClient::MessageReceived(const kit::Message& message)
{
    t_ticket = message.ticket;
    const int32_t ticket = t_ticket;
    RunCommand(message);
    // A ticket that no request took: the command sent nothing (a text too long for its field,
    // no connection, a command without a request).
    if (ticket != 0 && std::exchange(t_ticket, 0) != 0) {
        PostRequestDone(ticket, 0, 0, "the request was not sent");
    }
}

void HotlineClient::RefuseRequest(uint16_t type, const std::string& text)
{
    if (const int32_t ticket = std::exchange(t_ticket, 0); ticket != 0) {
        PostRequestDone(ticket, 0, type, text);
    } else {
        m_events.Alert("Error", text, kit::AlertKind::Stop, hl::AlertReason::RequestUnsent);
    }
}

long HotlineClient::SendData(std::span<const uint8_t> bytes)
{
    const auto header = hl::TransactionHeader::Parse(bytes);
    // Requests only: the handshake has no header, and the mode request is the one whose
    // refusal by an ordinary server (or its silence) means nothing.
    const bool request = header && header->typeWord <= 0xFFFF;
    const uint16_t type = request ? header->Type() : 0;
    const int32_t ticket = request ? std::exchange(t_ticket, 0) : 0;
    // A transfer waits here only for a ticket holder: its time limit is its own.
    const bool waits =
        request && !AnsweredOnlyOnFailure(type) && (!IsTransfer(type) || ticket != 0);
    if (waits) {
        // In before the bytes go out, so that even the fastest reply finds it.
        kit::AutoLock lock(m_listLock);
        m_waiting.push_back(WaitingReply{header->id, type, ticket, m_clock->NowSeconds()});
    }
    const long sent = WriteData(bytes.data(), bytes.size());
    if (sent < 0 && waits) {
        kit::AutoLock lock(m_listLock);
        std::erase_if(m_waiting, [&](const WaitingReply& w) { return w.id == header->id; });
    }
    if (ticket != 0 && (sent < 0 || !waits)) {
        PostRequestDone(ticket, header->id, type, sent < 0 ? "the request could not be sent" : "");
    }
    return sent;
}

void HotlineClient::PostRequestDone(int32_t ticket, uint32_t id, uint16_t type,
                                    const std::string& failure) const
{
    kit::Message done = kit::Message::Of(MSG_REQUEST_DONE, hl::RequestDone{id, type, failure});
    done.ticket = ticket;
    m_events.ToApplication(std::move(done));
}

std::optional<HotlineClient::WaitingReply> HotlineClient::TakeWaiting(uint32_t id)
{
    kit::AutoLock lock(m_listLock);
    auto found = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                              [id](const WaitingReply& w) { return w.id == id; });
    if (found == m_waiting.rend()) return std::nullopt;
    WaitingReply taken = *found;
    m_waiting.erase(std::next(found).base());
    return taken;
}

size_t HotlineClient::WaitingReplyCount() const
{
    kit::AutoLock lock(m_listLock);
    return m_waiting.size();
}

void HotlineClient::ReceiveReply()
{
    const auto header = hl::TransactionHeader::Parse(Transaction());
    if (!header) return;
    const std::optional<WaitingReply> waiting = TakeWaiting(header->id);
    // The one who asked says what became of it; no alert besides.
    m_replyTicket = waiting ? waiting->ticket : 0;
    std::string failure;
    if (header->errorCode == 1 && m_replyTicket != 0) {
        for (const std::string& text : ReplyErrorTexts())
            failure += (failure.empty() ? "" : "\n") + text;
        if (failure.empty()) failure = "the server refused this request";
    }
    ReceiveTask();
    if (m_replyTicket != 0) PostRequestDone(m_replyTicket, header->id, waiting->type, failure);
    m_replyTicket = 0;
}

void HotlineClient::ExpireRequests()
{
    // A reply on its way in is not given up on.
    if (m_rxReceived != 0) return;
    const int64_t now = m_clock->NowSeconds();
    std::vector<WaitingReply> expired;
    std::vector<HLTASK> tasks;
    std::vector<int32_t> listings;
    std::vector<TaskType> news;
    {
        kit::AutoLock lock(m_listLock);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const uint32_t id = it->id;
            if (IsTransfer(it->type)) {
                // Given up (and said so) by ExpireTransferRequests, or a preview's by its
                // handler, once its entry is gone.
                if (m_files.IsTransferPending(id) || m_preview.IsPending(id)) {
                    ++it;
                } else {
                    if (it->ticket != 0) expired.push_back(*it);
                    it = m_waiting.erase(it);
                }
                continue;
            }
            if (now - it->sentAt < kReplyLimitSeconds) {
                ++it;
                continue;
            }
            for (const HLTASK& task : m_tasks)
                if (task.id == id) tasks.push_back(task);
            std::erase_if(m_tasks, [id](const HLTASK& task) { return task.id == id; });
            expired.push_back(*it);
            it = m_waiting.erase(it);
        }
    }
    if (expired.empty()) return;
    for (const HLTASK& task : tasks) {
        if (task.type == TASK_FILE_LIST) {
            if (const auto index = m_files.TakePendingListing(task.id); index && *index != 0)
                listings.push_back(*index);
        }
        if (task.type == TASK_NEWS_FILE || task.type == TASK_NEWS_FOLDER ||
            task.type == TASK_NEWS_CATEGORY || task.type == TASK_NEWS_ARTICLE)
            news.push_back(task.type);
        DropPendingEntries(task);
    }
    constexpr const char* kNoAnswer = "the server does not answer this request";
    for (const int32_t index : listings) {
        m_events.ToApplication(
            kit::Message::Of(MSG_FILE_LIST_FAILED, hl::FileListFailed{index, kNoAnswer}));
    }
    // Servers without threaded news ignore those requests: the news window stops waiting.
    for (const TaskType type : news) m_news.Failed(type, kNoAnswer);
    for (const WaitingReply& w : expired) {
        // Servers without folder transfers (phxd) leave them unanswered.
        const bool folder = w.type == hl::TRAN_FOLDER_GET || w.type == hl::TRAN_FOLDER_PUT;
        const char* why = folder ? kFolderTransfersUnanswered : kNoAnswer;
        if (IsTransfer(w.type)) {
            PostRequestDone(w.ticket, w.id, w.type, why);
            continue;
        }
        if (w.type == hl::TRAN_KEEP_ALIVE) {
            // Silence is a server that does not know 500 either: no alert for a keep-alive.
            m_session.KeepAliveRefused();
            continue;
        }
        // A banner that does not come is simply not shown.
        if (w.type == hl::TRAN_DOWNLOAD_BANNER) {
            m_events.RemoveTask(w.id);
            continue;
        }
        m_events.RemoveTask(w.id);
        if (w.ticket != 0) {
            PostRequestDone(w.ticket, w.id, w.type, why);
        } else {
            m_events.Alert("Error", std::string(RequestLabel(w.type)) + ": " + why + ".",
                           kit::AlertKind::Stop, hl::AlertReason::NoAnswer);
        }
    }
}
