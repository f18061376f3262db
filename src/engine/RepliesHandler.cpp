// Requests that wait for their replies, matched by transaction id alone (servers answer out of
// order), and the end of those that a server never answers.

#include "engine/RepliesHandler.h"

#include "engine/EngineClock.h"
#include "engine/EventSink.h"
#include "engine/FieldReader.h"
#include "engine/FileMessages.h"
#include "engine/FilesHandler.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/NewsHandler.h"
#include "engine/PreviewHandler.h"
#include "engine/PrivateChatHandler.h"
#include "engine/RequestMessages.h"
#include "engine/SessionHandler.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "kit/Locker.h"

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

namespace hl {

void RepliesHandler::BeginCommand(int32_t ticket)
{
    t_ticket = ticket;
}

void RepliesHandler::EndCommand(int32_t ticket) const
{
    // A ticket that no request took: the command sent nothing (a text too long for its field,
    // no connection, a command without a request).
    if (ticket != 0 && std::exchange(t_ticket, 0) != 0) {
        PostDone(ticket, 0, 0, "the request was not sent");
    }
}

void RepliesHandler::Refuse(uint16_t type, const std::string& text) const
{
    if (const int32_t ticket = std::exchange(t_ticket, 0); ticket != 0) {
        PostDone(ticket, 0, type, text);
    } else {
        m_context.events.Alert("Error", text, kit::AlertKind::Stop, AlertReason::RequestUnsent);
    }
}

RepliesHandler::Sending RepliesHandler::BeforeSend(std::span<const uint8_t> bytes)
{
    const auto header = TransactionHeader::Parse(bytes);
    // Requests only: the handshake has no header, and the mode request is the one whose
    // refusal by an ordinary server (or its silence) means nothing.
    if (!header || header->typeWord > 0xFFFF) return {};
    Sending sending{header->id, header->Type(), std::exchange(t_ticket, 0), false};
    // A transfer waits here only for a ticket holder: its time limit is its own.
    sending.waits =
        !AnsweredOnlyOnFailure(sending.type) && (!IsTransfer(sending.type) || sending.ticket != 0);
    if (sending.waits) {
        kit::AutoLock lock(m_context.listLock);
        m_waiting.push_back(
            WaitingReply{sending.id, sending.type, sending.ticket, m_context.clock.NowSeconds()});
    }
    return sending;
}

void RepliesHandler::AfterSend(const Sending& sending, long sent)
{
    if (sent < 0 && sending.waits) {
        kit::AutoLock lock(m_context.listLock);
        std::erase_if(m_waiting, [&](const WaitingReply& w) { return w.id == sending.id; });
    }
    if (sending.ticket != 0 && (sent < 0 || !sending.waits)) {
        PostDone(sending.ticket, sending.id, sending.type,
                 sent < 0 ? "the request could not be sent" : "");
    }
}

void RepliesHandler::PostDone(int32_t ticket, uint32_t id, uint16_t type,
                              const std::string& failure) const
{
    kit::Message done = kit::Message::Of(MSG_REQUEST_DONE, RequestDone{id, type, failure});
    done.ticket = ticket;
    m_context.events.ToApplication(std::move(done));
}

void RepliesHandler::AddTask(uint32_t id, TaskType type)
{
    kit::AutoLock lock(m_context.listLock);
    m_tasks.push_back(HLTASK{id, type});
}

std::optional<HLTASK> RepliesHandler::FindTask(uint32_t id) const
{
    kit::AutoLock lock(m_context.listLock);
    auto found = std::find_if(m_tasks.rbegin(), m_tasks.rend(),
                              [id](const HLTASK& task) { return task.id == id; });
    if (found == m_tasks.rend()) return std::nullopt;
    return *found;
}

void RepliesHandler::RemoveTask(const HLTASK& task)
{
    kit::AutoLock lock(m_context.listLock);
    auto found = std::find_if(m_tasks.rbegin(), m_tasks.rend(), [&task](const HLTASK& entry) {
        return entry.id == task.id && entry.type == task.type;
    });
    if (found != m_tasks.rend()) m_tasks.erase(std::next(found).base());
}

size_t RepliesHandler::TaskCount() const
{
    kit::AutoLock lock(m_context.listLock);
    return m_tasks.size();
}

size_t RepliesHandler::WaitingCount() const
{
    kit::AutoLock lock(m_context.listLock);
    return m_waiting.size();
}

void RepliesHandler::ClearLocked()
{
    m_tasks.clear();
    m_waiting.clear();
}

std::optional<RepliesHandler::WaitingReply> RepliesHandler::TakeWaiting(uint32_t id)
{
    kit::AutoLock lock(m_context.listLock);
    auto found = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                              [id](const WaitingReply& w) { return w.id == id; });
    if (found == m_waiting.rend()) return std::nullopt;
    WaitingReply taken = *found;
    m_waiting.erase(std::next(found).base());
    return taken;
}

void RepliesHandler::Receive(std::span<const uint8_t> transaction)
{
    const auto header = TransactionHeader::Parse(transaction);
    if (!header) return;
    m_reply = transaction;
    const std::optional<WaitingReply> waiting = TakeWaiting(header->id);
    // The one who asked says what became of it; no alert besides.
    m_replyTicket = waiting ? waiting->ticket : 0;
    std::string failure;
    if (header->errorCode == 1 && m_replyTicket != 0) {
        for (const std::string& text : ErrorTexts())
            failure += (failure.empty() ? "" : "\n") + text;
        if (failure.empty()) failure = "the server refused this request";
    }
    ReceiveTask();
    if (m_replyTicket != 0) PostDone(m_replyTicket, header->id, waiting->type, failure);
    m_replyTicket = 0;
    m_reply = {};
}

void RepliesHandler::ReceiveTask()
{
    const auto header = TransactionHeader::Parse(m_reply);
    if (!header) return;
    const uint32_t id = header->id;
    const uint32_t error = header->errorCode;
    SessionHandler& session = m_areas.session;

    if (session.TakeLoginReply(id)) {
        if (error != 0) {
            // The server closes the connection next; its text is all the user needs to see.
            session.LoginRefused();
            ReceiveError();
            if (const auto task = FindTask(id)) RemoveTask(*task);
            return;
        }
        session.LoginAccepted(m_reply);
    }

    const std::optional<HLTASK> task = FindTask(id);
    if (task && task->type == TASK_KEEP_ALIVE) {
        // A server that does not know 500 says so once; it is sent no other from then on.
        if (error != 0) session.KeepAliveRefused();
        RemoveTask(*task);
        return;
    }
    const bool isModeReply = session.IsModeReply(id);
    // Only code 1 means failure; other codes are taken as success.
    if (error == 1 && !isModeReply) {
        const Route* route = nullptr;
        if (task)
            for (const Route& r : Routes())
                if (r.task == task->type) {
                    route = &r;
                    break;
                }
        // A handler that told the user itself (a rejoin's room says it in its window) leaves
        // no alert to raise.
        if (route && route->fail && route->fail(*this, *task)) {
            m_context.events.RemoveTask(id);
        } else {
            ReceiveError();
        }
        if (task) {
            DropPendingEntries(*task);
            RemoveTask(*task);
        }
        return;
    }
    // Replies to requests that wait for nothing, and an ordinary server's refusal of the mode
    // request, end here.
    if (!task) return;

    // A kind with no reader: the reply only ends its task.
    for (const Route& route : Routes()) {
        if (route.task == task->type) {
            if (route.handle) route.handle(*this, m_reply);
            break;
        }
    }
    m_context.events.RemoveTask(id);
    RemoveTask(*task);
}

std::vector<std::string> RepliesHandler::ErrorTexts() const
{
    std::vector<std::string> texts;
    ForEachField(FieldBytesOf(m_reply), [&](const Field& field) {
        if (field.id != FIELD_ERROR_TEXT) return;
        std::string text = field.Text();
        for (char& c : text) {
            if (c == 13)
                c = 10;
            else if (c == 14)
                c = 'N';
            else if (c == 8)
                c = 'b';
        }
        texts.push_back(m_context.text.FromWire(std::move(text)));
    });
    return texts;
}

void RepliesHandler::ReceiveError()
{
    // A ticket holder hears of the failure from Receive instead.
    if (m_replyTicket == 0) {
        const AlertReason reason = m_areas.session.WasLoginRefused() ? AlertReason::LoginRefused
                                                                     : AlertReason::ServerRefused;
        for (const std::string& text : ErrorTexts())
            m_context.events.Alert("Error", text, kit::AlertKind::Stop, reason);
    }
    const auto header = TransactionHeader::Parse(m_reply);
    m_context.events.RemoveTask(header ? header->id : 0);
}

void RepliesHandler::DropPendingEntries(const HLTASK& task)
{
    kit::AutoLock lock(m_context.listLock);
    switch (task.type) {
        case TASK_FILE_LIST:
        case TASK_TRANSFER:
            m_areas.files.DropPending(task);
            break;
        case TASK_NEWS_FOLDER:
        case TASK_NEWS_CATEGORY:
        case TASK_NEWS_ARTICLE:
            m_areas.news.Drop(task);
            break;
        case TASK_PRVCHAT_JOIN:
            m_areas.privateChat.Drop(task);
            break;
        case TASK_PREVIEW:
            m_areas.preview.Drop(task);
            break;
        default:
            break;
    }
}

void RepliesHandler::Expire(bool replyOnItsWay)
{
    // A reply on its way in is not given up on.
    if (replyOnItsWay) return;
    const int64_t now = m_context.clock.NowSeconds();
    std::vector<WaitingReply> expired;
    std::vector<HLTASK> tasks;
    std::vector<int32_t> listings;
    std::vector<TaskType> news;
    {
        kit::AutoLock lock(m_context.listLock);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const uint32_t id = it->id;
            if (IsTransfer(it->type)) {
                // Given up (and said so) by ExpireTransferRequests, or a preview's by its
                // handler, once its entry is gone.
                if (m_areas.files.IsTransferPending(id) || m_areas.preview.IsPending(id)) {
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
            if (const auto index = m_areas.files.TakePendingListing(task.id); index && *index != 0)
                listings.push_back(*index);
        }
        if (task.type == TASK_NEWS_FILE || task.type == TASK_NEWS_FOLDER ||
            task.type == TASK_NEWS_CATEGORY || task.type == TASK_NEWS_ARTICLE)
            news.push_back(task.type);
        DropPendingEntries(task);
    }
    constexpr const char* kNoAnswer = "the server does not answer this request";
    for (const int32_t index : listings) {
        m_context.events.ToApplication(
            kit::Message::Of(MSG_FILE_LIST_FAILED, hl::FileListFailed{index, kNoAnswer}));
    }
    // Servers without threaded news ignore those requests: the news window stops waiting.
    for (const TaskType type : news) m_areas.news.Failed(type, kNoAnswer);
    for (const WaitingReply& w : expired) {
        // Servers without folder transfers (phxd) leave them unanswered.
        const bool folder = w.type == hl::TRAN_FOLDER_GET || w.type == hl::TRAN_FOLDER_PUT;
        const char* why = folder ? kFolderTransfersUnanswered : kNoAnswer;
        if (IsTransfer(w.type)) {
            PostDone(w.ticket, w.id, w.type, why);
            continue;
        }
        if (w.type == hl::TRAN_KEEP_ALIVE) {
            // Silence is a server that does not know 500 either: no alert for a keep-alive.
            m_areas.session.KeepAliveRefused();
            continue;
        }
        // A banner that does not come is simply not shown.
        if (w.type == hl::TRAN_DOWNLOAD_BANNER) {
            m_context.events.RemoveTask(w.id);
            continue;
        }
        m_context.events.RemoveTask(w.id);
        if (w.ticket != 0) {
            PostDone(w.ticket, w.id, w.type, why);
        } else {
            m_context.events.Alert("Error", std::string(RequestLabel(w.type)) + ": " + why + ".",
                                   kit::AlertKind::Stop, hl::AlertReason::NoAnswer);
        }
    }
}

}  // namespace hl
