/*
 * Turns news commands into server requests, and the replies into messages for the windows. A
 * request that needs its context later stores a pending entry under its transaction id before it
 * is sent; the reply handler takes that entry out by the same id and copies the context into its
 * message. The three pending lists share one lock, which is released before sending or parsing.
 * Text is converted to the server's form on the way out and to the windows' form on the way in,
 * while names received from the server keep their original bytes for later paths.
 */
#include "engine/NewsHandler.h"

#include "engine/DateText.h"
#include "engine/EventSink.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"
#include "engine/WireText.h"
#include "kit/Locker.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace hl {

namespace {

// The first field's text when it is field 101, else "": flat news and its notifications.
std::string FlatNewsText(std::span<const uint8_t> transaction)
{
    // Only the first field is examined, so a text that follows some other field is not found and
    // the result is empty.
    FieldReader reader(FieldBytesOf(transaction));
    const auto first = reader.Next();
    return first && first->id == FIELD_DATA ? first->Text() : std::string();
}

// A header that can't be parsed gives 0, and the caller then looks for a pending entry with that
// id.
uint32_t IdOf(std::span<const uint8_t> transaction)
{
    const auto header = TransactionHeader::Parse(transaction);
    return header ? header->id : 0;
}

// Takes the entry of request `id` out of a pending list; nullopt when there is none.
template <class Entry>
std::optional<Entry> Take(std::list<Entry>& list, uint32_t id)
{
    // The function takes no lock itself: callers must hold the list lock, since requests and
    // replies change the same lists.
    auto found =
        std::find_if(list.begin(), list.end(), [id](const Entry& entry) { return entry.id == id; });
    if (found == list.end()) return std::nullopt;
    // Moved out before the erase, which destroys the list node. Removing it also means that a
    // second reply with the same id finds nothing.
    Entry entry = std::move(*found);
    list.erase(found);
    return entry;
}

uint32_t SecondsOf(const HotlineDate& date)
{
    // A date that can't be converted falls back to its raw seconds count.
    const int64_t time = HotlineDateToUnix(date).value_or(int64_t(date.seconds));
    // Kept as the bit pattern of a 32-bit count, as the article list always had it.
    return uint32_t(int32_t(std::clamp<int64_t>(time, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max())));
}

}  // namespace

// Line ends are converted while the text is still in the server's encoding, then the encoding.
// Written undoes the steps in the opposite order.
std::string NewsHandler::Shown(std::string wire) const
{
    TextUtils::ConvertReturnsToLF(wire);
    return m_context.text.FromWire(std::move(wire));
}

std::string NewsHandler::Written(std::string text) const
{
    std::string wire = m_context.text.ToWire(std::move(text));
    TextUtils::ConvertReturnCode(wire, 1);
    return wire;
}

// Levels "a" and "b" give "a/b", and an empty path gives an empty string, which the requests use
// for the top level.
std::string NewsHandler::WirePathOf(const NewsPath& path) const
{
    std::string wire;
    for (const WireName& level : path) {
        if (!wire.empty()) wire += '/';
        // A name that came from the server goes back byte for byte, since converting it to UTF-8
        // and back might not give the same bytes. Only a name without wire bytes from the server
        // is encoded here.
        wire += level.FromServer() ? level.wire : m_context.text.ToWire(level.text);
    }
    return wire;
}

// --- Requests ---

void NewsHandler::RequestFlatNews()
{
    // Flat news is a single text, so its reply needs no context and no pending entry is kept, only
    // the task list entry.
    const uint32_t id = m_context.session.NextTransactionId();
    m_context.session.AddTaskList(id, TASK_NEWS_FILE);
    m_context.session.SendData(BuildNewsGetFile(id));
    m_context.events.UpdateTask(id, 4);
}

void NewsHandler::PostFlatNews(const NewsPost& command)
{
    const std::string text = Written(command.text);
    // The limit is applied to the converted text, because a change of encoding can change the
    // number of bytes.
    if (!m_context.events.TextFits("The news text", text, kMaxNewsText)) return;
    SendUnanswered(BuildNewsPost(m_context.session.NextTransactionId(), text), "The news text");
}

void NewsHandler::RequestFolder(const NewsFolderRequest& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    // Built before anything is registered, so a path that can't be sent leaves neither a task nor
    // a pending entry behind.
    const auto request = BuildNewsDirList(id, WirePathOf(command.path));
    if (!request) return m_context.events.ReportUnsendable("The news path");
    {
        // Recorded before the request goes out, so the reply always finds its index.
        kit::AutoLock lock(m_context.listLock);
        m_context.session.AddTaskList(id, TASK_NEWS_FOLDER);
        // The reply handler reads no index from the transaction, so the window's index has to wait
        // here.
        m_folders.push_back(PendingFolder{id, command.index});
    }
    m_context.session.SendData(*request);
    if (command.path.empty()) {
        m_context.events.UpdateTask(id, 6);
    } else {
        for (int32_t value : {4, 7}) m_context.events.UpdateTask(id, value);
    }
}

void NewsHandler::RequestArticleList(const NewsCategoryRequest& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request = BuildNewsCategory(id, WirePathOf(command.path));
    if (!request) return m_context.events.ReportUnsendable("The news path");
    {
        kit::AutoLock lock(m_context.listLock);
        m_context.session.AddTaskList(id, TASK_NEWS_CATEGORY);
        // For an empty path no entry is stored. The reply then finds none and leaves the category
        // path empty, which is the path that was asked for.
        if (!command.path.empty()) m_articleLists.push_back(PendingArticleList{id, command.path});
    }
    m_context.session.SendData(*request);
    if (!command.path.empty()) {
        for (int32_t value : {4, 6}) m_context.events.UpdateTask(id, value);
    }
}

// Follows the same order as the folder request: build, register under the lock, then send.
void NewsHandler::RequestArticle(const NewsArticleRequest& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    const auto request =
        BuildNewsGet(id, WirePathOf(command.category), command.article, kArticleFlavor);
    if (!request) return m_context.events.ReportUnsendable("The news path");
    {
        kit::AutoLock lock(m_context.listLock);
        m_context.session.AddTaskList(id, TASK_NEWS_ARTICLE);
        // Both the category and the article number are kept, because ReceiveArticle takes neither
        // of them from the reply's fields.
        m_articles.push_back(PendingArticle{id, command.category, command.article});
    }
    m_context.events.UpdateTask(id, 2);
    m_context.session.SendData(*request);
    for (int32_t value : {3, 4, 5, 6, 7}) m_context.events.UpdateTask(id, value);
}

void NewsHandler::PostArticle(const NewsArticlePost& command)
{
    // Field 326 names the article replied to (0 starts a thread), which is all a server needs
    // to place the post; the request has no field for the thread's first article. The flags
    // are the article's own (none for a new post), never the reply id.
    SendUnanswered(
        BuildNewsPostThread(m_context.session.NextTransactionId(), WirePathOf(command.category),
                            command.replyTo, Written(command.subject), Written(command.text),
                            kArticleFlavor, 0),
        "The article");
}

// The parent path and the new name are passed separately. The closing numbers are progress steps
// that SendCreate reports after sending, and only when the parent path isn't empty.
void NewsHandler::CreateBundle(const NewsCreate& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    SendCreate(
        BuildNewsCreateFolder(id, WirePathOf(command.in), m_context.text.ToWire(command.name)), id,
        command, "Creating news folder ...", "The news folder name", {5, 9});
}

void NewsHandler::CreateCategory(const NewsCreate& command)
{
    const uint32_t id = m_context.session.NextTransactionId();
    SendCreate(
        BuildNewsCreateCategory(id, WirePathOf(command.in), m_context.text.ToWire(command.name)),
        id, command, "Creating news category ...", "The news category name", {4, 6, 8});
}

void NewsHandler::SendCreate(const std::optional<Bytes>& request, uint32_t id,
                             const NewsCreate& command, const char* label, const char* unsendable,
                             std::initializer_list<int32_t> afterSend)
{
    // Checked before the row is added, so a request that couldn't be built never shows progress.
    if (!request) return m_context.events.ReportUnsendable(unsendable);
    m_context.events.AddTask(label, id, kEngineTaskType);
    if (command.in.empty()) {
        m_context.session.SendData(*request);
    } else {
        m_context.events.UpdateTask(id, 2);
        m_context.session.SendData(*request);
        for (int32_t value : afterSend) m_context.events.UpdateTask(id, value);
    }
    // The row covers the sending only. It goes away at once, without waiting for the server, and
    // no task list entry is made here for a reply.
    m_context.events.RemoveTask(id);
}

void NewsHandler::DeleteArticle(const NewsArticleDelete& command)
{
    SendUnanswered(BuildDeleteThread(m_context.session.NextTransactionId(),
                                     WirePathOf(command.category), command.article),
                   "The news path");
}

void NewsHandler::DeleteCategory(const NewsCategoryDelete& command)
{
    SendUnanswered(
        BuildDeleteCategory(m_context.session.NextTransactionId(), WirePathOf(command.path)),
        "The news path");
}

// Nothing is added to the task list or the pending lists, so a caller learns only of a request
// that couldn't be built, not of one the server refuses.
void NewsHandler::SendUnanswered(const std::optional<Bytes>& request, const char* what)
{
    if (!request) return m_context.events.ReportUnsendable(what);
    m_context.session.SendData(*request);
}

// --- Replies and notifications ---

void NewsHandler::ReceiveFlatNews(std::span<const uint8_t> transaction)
{
    // Posted even when no text was found, so the receiver gets an empty text rather than no
    // message.
    m_context.events.ToApplication(
        kit::Message::Of(H_NEWS_FILE_RECEIVED, FlatNews{Shown(FlatNewsText(transaction))}));
}

void NewsHandler::ReceivePosted(std::span<const uint8_t> transaction)
{
    m_context.events.ToMainWindow(
        kit::Message::Of(H_NEWS_POSTED, FlatNews{Shown(FlatNewsText(transaction))}));
    m_context.events.ToApplication(kit::Message(SOUND_NEWS_POSTED));
}

void NewsHandler::ReceiveFolder(std::span<const uint8_t> transaction)
{
    NewsFolder folder;
    {
        kit::AutoLock lock(m_context.listLock);
        // Without a matching entry the index keeps its default and the folder is still delivered.
        // The lock covers just this lookup, not the parsing below.
        if (const auto pending = Take(m_folders, IdOf(transaction))) folder.index = pending->index;
    }
    // Every field is an entry whatever its id; the header's count limits the walk and the
    // received bytes end it, whichever comes first.
    FieldReader reader(FieldBytesOf(transaction), FieldCountOf(transaction));
    while (const auto field = reader.Next()) {
        const auto entry = ReadNewsFolderEntry(field->data);
        if (!entry) continue;  // too short to name anything
        // Each item keeps the name as received beside its readable form. WirePathOf can then send
        // the original bytes when the user opens this level.
        folder.entries.push_back(
            NewsFolderItem{WireName{entry->name, Shown(entry->name)}, entry->type, entry->count});
    }
    m_context.events.ToApplication(kit::Message::Of(H_NEWS_FOLDER_RECEIVED, std::move(folder)));
}

void NewsHandler::ReceiveArticleList(std::span<const uint8_t> transaction)
{
    NewsArticleList list;
    {
        kit::AutoLock lock(m_context.listLock);
        // Not const, unlike the folder lookup, because the path is moved out of the entry.
        if (auto pending = Take(m_articleLists, IdOf(transaction)))
            list.category = std::move(pending->path);
    }
    FieldReader reader(FieldBytesOf(transaction));
    // The list sits in the first field, and later fields are ignored.
    if (const auto first = reader.Next()) {
        // Whatever the list's count claims, only whole records inside the field are read.
        if (const auto articles = ReadArticleList(first->data)) {
            // Reserves for the records actually read, not for a number claimed by the server.
            list.articles.reserve(articles->articles.size());
            for (const ArticleRecord& article : articles->articles) {
                // Titles and posters are converted for display. Article ids are narrowed to 16
                // bits, the width used for the article number in a pending request, so 70000 would
                // become 4464.
                list.articles.push_back(NewsArticleEntry{
                    Shown(article.title), Shown(article.poster), SecondsOf(article.date),
                    uint32_t(article.parentId), uint16_t(article.id)});
            }
        }
    }
    // A reply with no field or an unreadable list still posts, with no articles in it, so the
    // window gets its answer.
    m_context.events.ToApplication(kit::Message::Of(H_NEWS_CATEGORY_RECEIVED, std::move(list)));
}

void NewsHandler::ReceiveArticle(std::span<const uint8_t> transaction)
{
    NewsArticle article;
    {
        kit::AutoLock lock(m_context.listLock);
        if (auto pending = Take(m_articles, IdOf(transaction))) {
            article.category = std::move(pending->category);
            article.article = pending->article;
        }
    }
    // Fields may arrive in any order. A missing one leaves its member as it was, and a repeated
    // one overwrites the earlier value.
    ForEachField(FieldBytesOf(transaction), [&](const Field& field) {
        switch (field.id) {
            case FIELD_ARTICLE_TITLE:
                article.subject = Shown(field.Text());
                break;
            case FIELD_ARTICLE_POSTER:
                article.sender = Shown(field.Text());
                break;
            case FIELD_ARTICLE_DATA:
                article.text = Shown(field.Text());
                break;
            case FIELD_ARTICLE_DATE: {
                const auto when = ReadHotlineDate(field.data);
                // A date that can't be read becomes an empty string, and the rest of the article
                // is still delivered.
                article.date = when ? DateText(*when) : std::string();
                break;
            }
            default:
                break;
        }
    });
    m_context.events.ToApplication(kit::Message::Of(H_NEWS_ARTICLE_RECEIVED, std::move(article)));
}

// Only reports the failure. The pending entry stays in its list until Drop or Clear removes it.
void NewsHandler::Failed(TaskType request, std::string text) const
{
    switch (request) {
        case TASK_NEWS_FILE:
        case TASK_NEWS_FOLDER:
        case TASK_NEWS_CATEGORY:
        case TASK_NEWS_ARTICLE:
            break;
        default:
            return;
    }
    m_context.events.ToApplication(
        kit::Message::Of(MSG_NEWS_REQUEST_FAILED, NewsRequestFailed{request, std::move(text)}));
}

// --- Pending entries ---

void NewsHandler::Clear()
{
    // All three lists are emptied under one hold of the lock, so no other holder sees some cleared
    // and others not.
    kit::AutoLock lock(m_context.listLock);
    m_folders.clear();
    m_articleLists.clear();
    m_articles.clear();
}

// Matches on type as well as id, so at most one list is searched. A flat news task has no pending
// entry and changes nothing, and an entry already taken by its reply is simply not found.
void NewsHandler::Drop(const HLTASK& task)
{
    kit::AutoLock lock(m_context.listLock);
    const auto sameId = [&task](const auto& entry) { return entry.id == task.id; };
    if (task.type == TASK_NEWS_FOLDER) m_folders.remove_if(sameId);
    if (task.type == TASK_NEWS_CATEGORY) m_articleLists.remove_if(sameId);
    if (task.type == TASK_NEWS_ARTICLE) m_articles.remove_if(sameId);
}

size_t NewsHandler::PendingCount() const
{
    kit::AutoLock lock(m_context.listLock);
    // One hold of the lock covers the three sizes, so the sum describes a single moment. It may be
    // out of date once the lock is released.
    return m_folders.size() + m_articleLists.size() + m_articles.size();
}

}  // namespace hl
