// The engine's three tables: what the server pushes, the replies by the kind of their request,
// and the commands of the windows and the terminal client. Each row names its handler; a new
// transaction, reply or command is one row here and one handler function.

#include "engine/HotlineClient.h"

#include "engine/AccountMessages.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/NewsMessages.h"
#include "engine/PrivateChatMessages.h"
#include "engine/RepliesHandler.h"
#include "engine/SessionMessages.h"
#include "engine/UserMessages.h"

#include <span>
#include <string>
#include <vector>

namespace {

using TxBytes = std::span<const uint8_t>;

// Runs a typed command's handler with its body; a command sent without one changes nothing.
template <class Body, class Handler>
void WithBody(const kit::Message& message, Handler&& handler)
{
    // The pointer is null when the message holds no body to read, so the handler gets a reference
    // that is always valid. It runs before this returns, which is why the rows may capture the
    // client by reference. A command without its body sends nothing and leaves its ticket untaken;
    // MessageReceived then ends that ticket with "the request was not sent".
    if (const Body* body = message.Body<Body>()) handler(*body);
}

// The same for a handler's member that takes the body.
template <class Handler, class Body>
void RunWithBody(const kit::Message& message, Handler& handler, void (Handler::*run)(const Body&))
{
    // Body is deduced from the member pointer, so a row names the method alone. Handler is deduced
    // twice, from the object and from the pointer, and both must give the same class: a method
    // inherited from a base class, an overloaded one or a const one does not compile here and
    // needs WithBody with a lambda.
    if (const Body* body = message.Body<Body>()) (handler.*run)(*body);
}

// The error texts of a refused reply as one text.
std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    // The separator goes in only once the text holds something, so empty parts at the start leave
    // no trace: "", "a", "b" with a space give "a b". An empty part further on still gets its
    // separator: "a", "", "b" give "a", two spaces and "b". No parts give an empty text.
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

// HandleWholeTransactions calls this once for each whole transaction and consumes the bytes as
// soon as it returns, so a handler must copy what it wants to keep. True means that a row took the
// type, not that the handler could make sense of the content.
bool HotlineClient::RunPushed(uint32_t typeWord)
{
    struct Route {
        // The whole 32-bit word is compared, not just its lower half: a word of 0x1006A would not
        // match a row of 0x6A. Replies share one word whatever they answer, so their row leads to
        // a second lookup by the kind of the request.
        uint32_t typeWord;
        // A plain function pointer keeps the table constexpr, so the lambdas can capture nothing
        // and are given the client as an argument. Being written inside a member function, they
        // may use the client's private members, which lambdas at file level could not.
        void (*handle)(HotlineClient&, TxBytes);
    };
    static constexpr Route kRoutes[] = {
        {hl::TRAN_CHAT_RECEIVED, [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveChat(t); }},
        {hl::TRAN_MESSAGE_RECEIVED,
         [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveMessage(t); }},
        {hl::TRAN_USER_CHANGED,
         [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveUserChanged(t); }},
        {hl::TRAN_USER_LEAVE, [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveUserLeft(t); }},
        {hl::TYPEWORD_REPLY, [](HotlineClient& c, TxBytes t) { c.m_replies.Receive(t); }},
        {hl::TRAN_NEWS_POSTED, [](HotlineClient& c, TxBytes t) { c.m_news.ReceivePosted(t); }},
        {hl::TRAN_CHAT_USER_CHANGE,
         [](HotlineClient& c, TxBytes t) { c.m_privateChat.ReceiveMemberChanged(t); }},
        {hl::TRAN_CHAT_USER_LEAVE,
         [](HotlineClient& c, TxBytes t) { c.m_privateChat.ReceiveMemberLeft(t); }},
        {hl::TRAN_CHAT_TOPIC_CHANGED,
         [](HotlineClient& c, TxBytes t) { c.m_privateChat.ReceiveTopic(t); }},
        {hl::TRAN_CHAT_INVITATION,
         [](HotlineClient& c, TxBytes t) { c.m_privateChat.ReceiveInvitation(t); }},
        {hl::TRAN_AGREEMENT,
         [](HotlineClient& c, TxBytes t) {
             // An agreement can arrive while the login is still unanswered. The session's state is
             // read at the moment the agreement comes in and handed over with it, so that the
             // users' handler can tell the two cases apart.
             c.m_users.ReceiveAgreement(t, c.m_session.AwaitsLoginReply());
         }},
        {hl::TRAN_SERVER_QUIT,
         [](HotlineClient& c, TxBytes t) {
             // The farewell is read before Close, while the connection it came on is still the
             // current one. Without the Close, the receive loop would go on reading until the
             // server hung up.
             c.m_session.ReceiveServerQuit(t);
             c.Close();
         }},
        {hl::TRAN_QUEUE_UPDATE,
         [](HotlineClient& c, TxBytes t) { c.m_files.ReceiveQueuePosition(t); }},
        {hl::TRAN_SELF_INFO, [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveSelfInfo(t); }},
        {hl::TRAN_BROADCAST, [](HotlineClient& c, TxBytes t) { c.m_users.ReceiveBroadcast(t); }},
        {hl::TRAN_SERVER_BANNER, [](HotlineClient& c, TxBytes t) { c.m_banner.ReceiveOffer(t); }},
        {hl::TYPEWORD_KOBALTRINE_MODE,
         [](HotlineClient& c, TxBytes) { c.m_session.ReceiveKobaltrineMode(); }},
    };
    for (const Route& route : kRoutes) {
        if (route.typeWord == typeWord) {
            // The first row that matches ends the search, so a second row with the same type word
            // would never run.
            route.handle(*this, Transaction());
            return true;
        }
    }
    return false;
}

// The rows are keyed by the kind of task noted when the request was sent, because a reply is
// matched by its transaction id alone. A request whose kind has no row here has no handler to read
// its reply, so a new kind needs both the note at sending and a row.
std::span<const hl::RepliesHandler::Route> hl::RepliesHandler::Routes()
{
    // handle reads a reply; fail (may be null) takes a refusal first, and says true when it
    // told the user itself, so that no alert is raised besides.
    // A refused news request: its window stops waiting and shows why, after the alert.
    static constexpr auto NewsRefused = [](RepliesHandler& c, const HLTASK& t) {
        // t.type tells the news handler which of the four news requests was refused.
        // ExpireRequests makes the same call for one that was never answered, so a window stops
        // waiting either way.
        c.m_areas.news.Failed(t.type, Joined(c.ErrorTexts(), "\n"));
        return false;
    };
    // A null fail leaves the refusal to the common alert. handle can be null as well, as for
    // TASK_KEEP_ALIVE and TASK_NONE, so both pointers have to be tested before they are called.
    static constexpr Route kRoutes[] = {
        {TASK_LOGIN, [](RepliesHandler& c, TxBytes) { c.m_areas.session.ReceiveLoginReply(); },
         nullptr},
        {TASK_USER_LIST, [](RepliesHandler& c, TxBytes t) { c.m_areas.users.ReceiveUserList(t); },
         nullptr},
        {TASK_USER_INFO, [](RepliesHandler& c, TxBytes t) { c.m_areas.users.ReceiveUserInfo(t); },
         nullptr},
        {TASK_FILE_LIST, [](RepliesHandler& c, TxBytes t) { c.m_areas.files.ReceiveList(t); },
         [](RepliesHandler& c, const HLTASK& t) {
             std::string text;
             // This gives the same text as Joined with a newline: "a" and "b" become two lines,
             // and no error texts give an empty string.
             for (const std::string& part : c.ErrorTexts())
                 text += (text.empty() ? "" : "\n") + part;
             // The id picks the listing that was refused, since several folders can be waiting at
             // once under the same kind of task.
             c.m_areas.files.ReceiveListFailure(t.id, text);
             // The alert is still raised: the call above only passes the failure on to the listing
             // that waited for it.
             return false;
         }},
        {TASK_FILE_INFO, [](RepliesHandler& c, TxBytes t) { c.m_areas.files.ReceiveInfo(t); },
         nullptr},
        {TASK_TRANSFER, [](RepliesHandler& c, TxBytes t) { c.m_areas.files.ReceiveGrant(t); },
         nullptr},
        {TASK_NEWS_FILE, [](RepliesHandler& c, TxBytes t) { c.m_areas.news.ReceiveFlatNews(t); },
         NewsRefused},
        {TASK_NEWS_FOLDER, [](RepliesHandler& c, TxBytes t) { c.m_areas.news.ReceiveFolder(t); },
         NewsRefused},
        {TASK_NEWS_CATEGORY,
         [](RepliesHandler& c, TxBytes t) { c.m_areas.news.ReceiveArticleList(t); }, NewsRefused},
        {TASK_NEWS_ARTICLE, [](RepliesHandler& c, TxBytes t) { c.m_areas.news.ReceiveArticle(t); },
         NewsRefused},
        {TASK_PRVCHAT_CREATE,
         [](RepliesHandler& c, TxBytes t) { c.m_areas.privateChat.ReceiveCreated(t); }, nullptr},
        {TASK_PRVCHAT_JOIN,
         [](RepliesHandler& c, TxBytes t) { c.m_areas.privateChat.ReceiveMembers(t); },
         [](RepliesHandler& c, const HLTASK& t) {
             // The one row whose answer is not fixed: the private chat handler decides for each
             // join whether the user has been told or the alert is still needed. The texts are
             // joined by spaces here, not by newlines.
             return c.m_areas.privateChat.JoinFailed(t.id, Joined(c.ErrorTexts(), " "));
         }},
        {TASK_ACCOUNT_LIST, [](RepliesHandler& c, TxBytes t) { c.m_areas.accounts.ReceiveList(t); },
         nullptr},
        {TASK_ACCOUNT, [](RepliesHandler& c, TxBytes t) { c.m_areas.accounts.ReceiveAccount(t); },
         nullptr},
        // A banner that does not come is simply not shown: no alert.
        {TASK_BANNER, [](RepliesHandler& c, TxBytes t) { c.m_areas.banner.ReceiveGrant(t); },
         [](RepliesHandler&, const HLTASK&) { return true; }},
        // A refused preview is told in its window: no alert.
        {TASK_PREVIEW, [](RepliesHandler& c, TxBytes t) { c.m_areas.preview.ReceiveGrant(t); },
         [](RepliesHandler& c, const HLTASK& t) {
             // As with listings, the id says which preview was refused. The window must be told
             // before true is returned, because that answer suppresses the only other notice.
             c.m_areas.preview.Refused(t.id, Joined(c.ErrorTexts(), "\n"));
             return true;
         }},
        {TASK_KEEP_ALIVE, nullptr, nullptr},
        {TASK_NONE, nullptr, nullptr},
    };
    // The span only points at the table, which therefore has to be static: a local array would be
    // gone by the time the caller read it.
    return kRoutes;
}

// MessageReceived sets the thread's ticket just before this call, and the first request written
// during it takes the ticket. A handler that put off its request, or wrote it from another thread,
// would lose the ticket, and the sender would hear that nothing was sent.
void HotlineClient::RunCommand(const kit::Message& message)
{
    using M = const kit::Message&;
    struct Route {
        uint32_t what;
        void (*run)(HotlineClient&, M);
    };
    static constexpr Route kRoutes[] = {
        {H_CONNECT,
         [](HotlineClient& c, M m) {
             WithBody<hl::ConnectRequest>(m, [&](const auto& b) { c.OnConnectCommand(b); });
         }},
        {H_LOGIN,
         [](HotlineClient& c, M m) {
             WithBody<hl::LoginRequest>(m, [&](const auto& b) { c.OnLoginCommand(b); });
         }},
        {MSG_CERTIFICATE_ANSWER,
         [](HotlineClient& c, M m) {
             WithBody<hl::CertificateAnswer>(m, [&](const auto& b) { c.m_trust.Answer(b); });
         }},
        {H_DISCONNECT,
         [](HotlineClient& c, M) {
             // ConnectionLost stays silent while m_closing is set, taking the failing read for our
             // own doing. The flag is therefore cleared only after Close has returned; clearing it
             // lets the loss of a later connection be reported.
             c.Close();
             c.m_connected = false;
             c.m_closing = false;
         }},
        // Users, chat and messages
        {H_AGREE, [](HotlineClient& c, M) { c.m_users.Agree(); }},
        {H_SEND_CHAT,
         [](HotlineClient& c, M m) {
             WithBody<hl::SendChat>(m, [&](const auto& b) { c.m_users.SendChat(b); });
         }},
        {H_SEND_MESSAGE,
         [](HotlineClient& c, M m) {
             WithBody<hl::SendPrivateMessage>(
                 m, [&](const auto& b) { c.m_users.SendPrivateMessage(b); });
         }},
        {H_KICK_USER,
         [](HotlineClient& c, M m) {
             WithBody<hl::UserTarget>(m, [&](const auto& b) { c.m_users.Kick(b); });
         }},
        {MSG_KICK_USER,
         [](HotlineClient& c, M m) {
             // This code and H_KICK_USER lead to the same action, so a change to one row belongs
             // in the other too.
             WithBody<hl::UserTarget>(m, [&](const auto& b) { c.m_users.Kick(b); });
         }},
        {H_BAN_USER,
         [](HotlineClient& c, M m) {
             // Kick, ban and user information share the UserTarget body; only the message code
             // decides what happens to the user.
             WithBody<hl::UserTarget>(m, [&](const auto& b) { c.m_users.KickAndBan(b); });
         }},
        {H_CHANGE_USER,
         [](HotlineClient& c, M m) {
             WithBody<hl::ChangeUser>(m, [&](const auto& b) { c.m_users.ChangeUser(b); });
         }},
        {MSG_USER_GET_INFO,
         [](HotlineClient& c, M m) {
             WithBody<hl::UserTarget>(m, [&](const auto& b) { c.m_users.GetUserInfo(b); });
         }},
        // Files
        {H_FILE_LIST_REQUEST,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::List); }},
        {H_MAKE_FOLDER,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::MakeFolder); }},
        {H_FILE_INFO_REQUEST,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::Info); }},
        {H_DELETE_FILE,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::Delete); }},
        {H_MOVE_FILE,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::Move); }},
        {MSG_FILE_GET,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::Get); }},
        {MSG_FOLDER_GET,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::GetFolder); }},
        {MSG_FILE_PUT,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::Put); }},
        {MSG_FOLDER_PUT,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_files, &hl::FilesHandler::PutFolder); }},
        // News
        {H_NEWS_FILE_REQUEST, [](HotlineClient& c, M) { c.m_news.RequestFlatNews(); }},
        {H_POST_NEWS,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsPost>(m, [&](const auto& b) { c.m_news.PostFlatNews(b); });
         }},
        {H_NEWS_DIR_REQUEST,
         [](HotlineClient& c, M m) {
             // Unlike the two flat news rows above, these requests need a server with threaded
             // news. One without it may stay silent, and the wait then ends in ExpireRequests.
             WithBody<hl::NewsFolderRequest>(m, [&](const auto& b) { c.m_news.RequestFolder(b); });
         }},
        {H_NEWS_CATEGORY_REQUEST,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsCategoryRequest>(
                 m, [&](const auto& b) { c.m_news.RequestArticleList(b); });
         }},
        {H_NEWS_ARTICLE_REQUEST,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsArticleRequest>(m,
                                              [&](const auto& b) { c.m_news.RequestArticle(b); });
         }},
        {H_POST_THREAD,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsArticlePost>(m, [&](const auto& b) { c.m_news.PostArticle(b); });
         }},
        {H_NEWS_CREATE_FOLDER,
         [](HotlineClient& c, M m) {
             // NewsCreate serves both this row and the next, so the code alone tells a folder from
             // a category.
             WithBody<hl::NewsCreate>(m, [&](const auto& b) { c.m_news.CreateBundle(b); });
         }},
        {H_NEWS_CREATE_CATEGORY,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsCreate>(m, [&](const auto& b) { c.m_news.CreateCategory(b); });
         }},
        {H_NEWS_DELETE_THREAD,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsArticleDelete>(m, [&](const auto& b) { c.m_news.DeleteArticle(b); });
         }},
        {H_NEWS_DELETE_CATEGORY,
         [](HotlineClient& c, M m) {
             WithBody<hl::NewsCategoryDelete>(m,
                                              [&](const auto& b) { c.m_news.DeleteCategory(b); });
         }},
        // Private chat
        {H_PRVCHAT_CREATE,
         [](HotlineClient& c, M m) {
             // No join is sent after this: the creator is already a member, and the room opens
             // from the reply, through the TASK_PRVCHAT_CREATE row.
             WithBody<hl::PrivateChatCreate>(m, [&](const auto& b) { c.m_privateChat.Create(b); });
         }},
        {H_PRVCHAT_JOIN,
         [](HotlineClient& c, M m) {
             WithBody<hl::PrivateChatJoin>(m, [&](const auto& b) { c.m_privateChat.Join(b); });
         }},
        {H_PRVCHAT_INVITE,
         [](HotlineClient& c, M m) {
             // Servers answer an invitation only when they refuse it, and the same goes for
             // declining, leaving and setting a topic. SendData therefore reports a ticket as done
             // once the bytes are written, which does not mean that the server agreed.
             WithBody<hl::PrivateChatInvite>(m, [&](const auto& b) { c.m_privateChat.Invite(b); });
         }},
        {H_PRVCHAT_DECLINE,
         [](HotlineClient& c, M m) {
             WithBody<hl::PrivateChatRoom>(m, [&](const auto& b) { c.m_privateChat.Decline(b); });
         }},
        {H_PRVCHAT_LEAVE,
         [](HotlineClient& c, M m) {
             WithBody<hl::PrivateChatRoom>(m, [&](const auto& b) { c.m_privateChat.Leave(b); });
         }},
        {H_SEND_PRVCHAT,
         [](HotlineClient& c, M m) {
             WithBody<hl::PrivateChatSend>(m, [&](const auto& b) { c.m_privateChat.Send(b); });
         }},
        {H_PRVCHAT_SET_TOPIC,
         [](HotlineClient& c, M m) {
             WithBody<hl::PrivateChatTopic>(m, [&](const auto& b) { c.m_privateChat.SetTopic(b); });
         }},
        // Accounts and the broadcast
        {MSG_BANNER_GET, [](HotlineClient& c, M) { c.m_banner.Request(); }},
        {MSG_PREVIEW_GET,
         [](HotlineClient& c, M m) { RunWithBody(m, c.m_preview, &hl::PreviewHandler::Request); }},
        {MSG_ACCOUNT_LIST, [](HotlineClient& c, M) { c.m_accounts.List(); }},
        {MSG_ACCOUNT_GET,
         [](HotlineClient& c, M m) {
             WithBody<hl::AccountGet>(m, [&](const auto& b) { c.m_accounts.Get(b); });
         }},
        {MSG_ACCOUNT_NEW,
         [](HotlineClient& c, M m) {
             WithBody<hl::AccountNew>(m, [&](const auto& b) { c.m_accounts.New(b); });
         }},
        {MSG_ACCOUNT_SET,
         [](HotlineClient& c, M m) {
             WithBody<hl::AccountSet>(m, [&](const auto& b) { c.m_accounts.Set(b); });
         }},
        {MSG_ACCOUNT_DELETE,
         [](HotlineClient& c, M m) {
             WithBody<hl::AccountDelete>(m, [&](const auto& b) { c.m_accounts.Delete(b); });
         }},
        {MSG_BROADCAST,
         [](HotlineClient& c, M m) {
             // Sending a broadcast belongs to the accounts handler, while broadcasts that arrive
             // are read by the users' handler, through RunPushed.
             WithBody<hl::Broadcast>(m, [&](const auto& b) { c.m_accounts.SendBroadcast(b); });
         }},
    };
    for (const Route& route : kRoutes) {
        // A code without a row falls out of the loop in silence, but a ticket it carried is still
        // untaken, so MessageReceived answers its sender all the same.
        if (route.what == message.what) return route.run(*this, message);
    }
    // Codes the engine does not know change nothing.
}
