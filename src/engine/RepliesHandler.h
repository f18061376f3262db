#pragma once

#include "engine/EngineContext.h"
#include "engine/HLTask.h"

#include <cstdint>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hl {

class AccountsHandler;
class BannerHandler;
class FilesHandler;
class NewsHandler;
class PreviewHandler;
class PrivateChatHandler;
class SessionHandler;
class UsersHandler;

// Requests that wait for their replies, matched by transaction id alone (servers answer out of
// order): the pending tasks (which reply handler reads a reply), the requests written that
// wait for an answer with their time limit and ticket, the reply table that hands each reply
// to its area (HotlineClientRoutes.cpp), the refusals, and the end of requests that a server
// never answers. Its lists are under the list lock.
class RepliesHandler {
public:
    // Any request that waits for a reply is given up after this long ("the server does not
    // answer this request"), and nothing of it stays pending.
    static constexpr int64_t kReplyLimitSeconds = 30;
    // What an unanswered folder transfer says: servers without them (phxd) stay silent.
    static constexpr const char* kFolderTransfersUnanswered =
        "the server does not answer folder transfers; it may not offer them";

    // The areas whose replies it hands on.
    struct Areas {
        UsersHandler& users;
        FilesHandler& files;
        NewsHandler& news;
        PrivateChatHandler& privateChat;
        AccountsHandler& accounts;
        BannerHandler& banner;
        SessionHandler& session;
        PreviewHandler& preview;
    };

    RepliesHandler(EngineContext context, Areas areas) : m_context(context), m_areas(areas) {}

    // The command the looper runs: the first request it writes takes its ticket. Once the
    // command has run, a ticket no request took is told that nothing was sent.
    static void BeginCommand(int32_t ticket);
    void EndCommand(int32_t ticket) const;
    // A request refused before it went out: its ticket holder hears why, or else an alert says
    // it.
    void Refuse(uint16_t type, const std::string& text) const;
    // Around the write of a request: it is kept (before the bytes go out, so that even the
    // fastest reply finds it) unless servers never answer its kind; a write that failed drops
    // it, and a ticket holder of a request that waits for nothing hears at once.
    struct Sending {
        uint32_t id = 0;
        uint16_t type = 0;
        int32_t ticket = 0;
        bool waits = false;
    };
    Sending BeforeSend(std::span<const uint8_t> bytes);
    void AfterSend(const Sending& sending, long sent);

    // The pending tasks: the reply to request `id` is read by the reply handler of `type`.
    void AddTask(uint32_t id, TaskType type);
    // A copy of the newest entry with this id: after a reconnect the newer request owns an id.
    std::optional<HLTASK> FindTask(uint32_t id) const;
    // Removes the newest entry with the task's id and kind.
    void RemoveTask(const HLTASK& task);
    size_t TaskCount() const;
    size_t WaitingCount() const;
    // Under the list lock (the client's ClearPendingLists holds it).
    void ClearLocked();

    // A reply (transaction bytes): takes its waiting entry, hands it to its area, tells a
    // ticket holder.
    void Receive(std::span<const uint8_t> transaction);
    // Gives up the requests past their time limit; not while a reply is on its way in.
    void Expire(bool replyOnItsWay);

private:
    struct WaitingReply {
        uint32_t id;
        uint16_t type;
        int32_t ticket;  // 0: nobody waits for word of it
        int64_t sentAt;  // engine clock seconds
    };
    struct Route {
        TaskType task;
        void (*handle)(RepliesHandler&, std::span<const uint8_t>);
        bool (*fail)(RepliesHandler&, const HLTASK&);
    };
    // The reply table (HotlineClientRoutes.cpp).
    static std::span<const Route> Routes();
    void PostDone(int32_t ticket, uint32_t id, uint16_t type, const std::string& failure) const;
    std::optional<WaitingReply> TakeWaiting(uint32_t id);
    void ReceiveTask();
    void ReceiveError();
    // The error texts of the failed reply being handled, in UTF-8, one per field 100.
    std::vector<std::string> ErrorTexts() const;
    // A failed reply leaves no entry behind in the lists that belong to its request.
    void DropPendingEntries(const HLTASK& task);

    EngineContext m_context;
    Areas m_areas;
    std::list<HLTASK> m_tasks;
    std::list<WaitingReply> m_waiting;
    // The reply being handled (receive thread only), and its ticket: its failure is told to
    // the ticket holder, not shown as an alert.
    std::span<const uint8_t> m_reply;
    int32_t m_replyTicket = 0;
};

}  // namespace hl
