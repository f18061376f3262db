#pragma once

#include "DemoConnection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace demo {

struct DemoSite;

// One client on the demo server: reads its transactions on a thread of its own and answers
// them from the site. Other sessions send to it through Send, which may come from any thread.
class DemoSession : public std::enable_shared_from_this<DemoSession> {
public:
    DemoSession(std::unique_ptr<DemoConnection> connection, DemoSite& site);

    // Until the client leaves.
    void Run();

    bool Send(const hl::TransactionBuilder& transaction);
    uint16_t Sock() const { return m_sock; }
    bool LoggedIn() const { return m_loggedIn; }
    std::string Nick() const;
    uint16_t Icon() const;
    std::string Address();

private:
    using Transaction = DemoConnection::Transaction;

    static hl::TransactionBuilder Reply(const Transaction& t);
    void Refuse(const Transaction& t, const std::string& text);
    // Sends the reply, or the refusal when `refused` holds a reason.
    void Answer(const Transaction& t, const std::string& refused);

    void Handle(const Transaction& t);
    void Login(const Transaction& t, const hl::FieldList& fields);
    void UserList(const Transaction& t, const hl::FieldList& fields);
    void Chat(const Transaction& t, const hl::FieldList& fields);
    void ResidentsAnswerChat(const std::string& text);
    void Message(const Transaction& t, const hl::FieldList& fields);
    void UserInfo(const Transaction& t, const hl::FieldList& fields);
    void Change(const Transaction& t, const hl::FieldList& fields);
    // Kicks and private chat rooms, which the demo does not offer.
    void Unavailable(const Transaction& t, const hl::FieldList& fields);
    // An empty reply: the keep-alive.
    void Acknowledge(const Transaction& t, const hl::FieldList& fields);
    hl::TransactionBuilder Announcement() const;

    // Files (DemoSessionFiles.cpp).
    void FileList(const Transaction& t, const hl::FieldList& fields);
    void FileGet(const Transaction& t, const hl::FieldList& fields);
    void FilePut(const Transaction& t, const hl::FieldList& fields);
    void FileInfo(const Transaction& t, const hl::FieldList& fields);
    void FileChange(const Transaction& t, const hl::FieldList& fields);

    // News (DemoSessionNews.cpp).
    void FlatNews(const Transaction& t, const hl::FieldList& fields);
    void PostFlatNews(const Transaction& t, const hl::FieldList& fields);
    void NewsList(const Transaction& t, const hl::FieldList& fields);
    void NewsArticles(const Transaction& t, const hl::FieldList& fields);
    void NewsArticle(const Transaction& t, const hl::FieldList& fields);
    void NewsPost(const Transaction& t, const hl::FieldList& fields);
    void NewsChange(const Transaction& t, const hl::FieldList& fields);

    std::unique_ptr<DemoConnection> m_connection;
    DemoSite& m_site;
    mutable std::mutex m_stateLock;
    uint16_t m_sock = 0;
    std::string m_nick = "unnamed";
    uint16_t m_icon = 128;
    std::atomic<bool> m_loggedIn{false};
};

}  // namespace demo
