// Flat news (one text with posts added to it) and threaded news (bundles, categories and
// their articles). News texts and names pass through as the wire bytes: the windows convert.

#include "engine/HotlineClient.h"

#include "engine/DateText.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/Records.h"
#include "engine/Requests.h"
#include "engine/TransactionHeader.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

// The first field's text when it is field 101, else "": flat news and its notifications.
std::string FlatNewsText(std::span<const uint8_t> transaction)
{
    hl::FieldReader reader(hl::FieldBytesOf(transaction));
    const auto first = reader.Next();
    return first && first->id == hl::FIELD_DATA ? first->Text() : std::string();
}

int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- Requests ---

void HotlineClient::SendNewsGetFile()
{
    const uint32_t id = NextTransactionId();
    AddTaskList(id, TASK_NEWS_FILE);
    SendData(hl::BuildNewsGetFile(id));
    UpdateTask(id, 4);
}

void HotlineClient::SendNewsPost(std::string_view text)
{
    if (!TextFits("The news text", text, hl::kMaxNewsText)) return;
    const auto request = hl::BuildNewsPost(NextTransactionId(), text);
    if (!request) return ReportUnsendable("The news text");
    SendData(*request);
}

void HotlineClient::SendNewsDirList(std::string_view path, int32_t index)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildNewsDirList(id, path);
    if (!request) return ReportUnsendable("The news path");
    {
        // Recorded before the request goes out, so the reply always finds its index.
        kit::AutoLock lock(m_listLock);
        m_tasks.push_back(HLTASK{id, TASK_NEWS_FOLDER});
        m_newsFolderRequests.push_back(PendingNewsFolder{id, index});
    }
    SendData(*request);
    if (path.empty() || path == "/") {
        UpdateTask(id, 6);
    } else {
        for (int32_t value : {4, 7}) UpdateTask(id, value);
    }
}

void HotlineClient::SendNewsCategory(std::string_view path)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildNewsCategory(id, path);
    if (!request) return ReportUnsendable("The news path");
    {
        kit::AutoLock lock(m_listLock);
        m_tasks.push_back(HLTASK{id, TASK_NEWS_CATEGORY});
        if (!path.empty()) {
            m_newsCategoryRequests.push_back(PendingNewsCategory{id, std::string(path)});
        }
    }
    SendData(*request);
    if (!path.empty()) {
        for (int32_t value : {4, 6}) UpdateTask(id, value);
    }
}

void HotlineClient::SendNewsGet(std::string_view category, uint16_t thread, std::string_view flavor)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildNewsGet(id, category, thread, flavor);
    if (!request) return ReportUnsendable("The news path");
    {
        kit::AutoLock lock(m_listLock);
        m_tasks.push_back(HLTASK{id, TASK_NEWS_ARTICLE});
        m_newsArticleRequests.push_back(PendingNewsArticle{id, std::string(category), thread});
    }
    UpdateTask(id, 2);
    SendData(*request);
    for (int32_t value : {3, 4, 5, 6, 7}) UpdateTask(id, value);
}

void HotlineClient::SendNewsPostThread(std::string_view category, uint16_t reply,
                                       std::string_view subject, uint16_t, std::string_view message,
                                       std::string_view flavor)
{
    // Field 326 names the article replied to (0 starts a thread), which is all a server needs
    // to place the post; the request has no field for the thread's first article. The flags
    // are the article's own (none for a new post), never the reply id.
    const auto request =
        hl::BuildNewsPostThread(NextTransactionId(), category, reply, subject, message, flavor, 0);
    if (!request) return ReportUnsendable("The article");
    SendData(*request);
}

void HotlineClient::SendNewsCreateFolder(std::string_view path, std::string_view name)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildNewsCreateFolder(id, path, name);
    if (!request) return ReportUnsendable("The news folder name");
    AddTask("Creating news folder ...", id, kEngineTaskType);
    if (path.empty()) {
        SendData(*request);
    } else {
        UpdateTask(id, 2);
        SendData(*request);
        for (int32_t value : {5, 9}) UpdateTask(id, value);
    }
    RemoveTask(id);
}

void HotlineClient::SendNewsCreateCategory(std::string_view path, std::string_view name)
{
    const uint32_t id = NextTransactionId();
    const auto request = hl::BuildNewsCreateCategory(id, path, name);
    if (!request) return ReportUnsendable("The news category name");
    AddTask("Creating news category ...", id, kEngineTaskType);
    if (path.empty()) {
        SendData(*request);
    } else {
        UpdateTask(id, 2);
        SendData(*request);
        for (int32_t value : {4, 6, 8}) UpdateTask(id, value);
    }
    RemoveTask(id);
}

void HotlineClient::SendDeleteThread(std::string_view path, uint16_t thread)
{
    const auto request = hl::BuildDeleteThread(NextTransactionId(), path, thread);
    if (!request) return ReportUnsendable("The news path");
    SendData(*request);
}

void HotlineClient::SendDeleteCategory(std::string_view path)
{
    const auto request = hl::BuildDeleteCategory(NextTransactionId(), path);
    if (!request) return ReportUnsendable("The news path");
    SendData(*request);
}

// --- Replies and notifications ---

void HotlineClient::ReceiveNewsFile()
{
    kit::Message m(H_NEWS_FILE_RECEIVED);
    m.AddString("news", FlatNewsText(Transaction()));
    PostToApplication(std::move(m));
}

void HotlineClient::ReceivePostNews()
{
    kit::Message m(H_NEWS_POSTED);
    m.AddString("text", FlatNewsText(Transaction()));
    PostToMainWindow(std::move(m));
    PostToApplication(kit::Message(SOUND_NEWS_POSTED));
}

void HotlineClient::ReceiveNewsFolderItem()
{
    const auto transaction = Transaction();
    const uint32_t id = TransactionIdOf();
    int32_t index = 0;
    {
        kit::AutoLock lock(m_listLock);
        auto found = std::find_if(m_newsFolderRequests.begin(), m_newsFolderRequests.end(),
                                  [id](const PendingNewsFolder& entry) { return entry.id == id; });
        if (found != m_newsFolderRequests.end()) {
            index = found->index;
            m_newsFolderRequests.erase(found);
        }
    }
    kit::Message m(H_NEWS_FOLDER_RECEIVED);
    // Every field is an entry whatever its id; the header's count limits the walk and the
    // received bytes end it, whichever comes first.
    hl::FieldReader reader(hl::FieldBytesOf(transaction), hl::FieldCountOf(transaction));
    while (const auto field = reader.Next()) {
        const auto entry = hl::ReadNewsFolderEntry(field->data);
        if (!entry) continue;  // too short to name anything
        m.AddString("name", entry->name);
        m.AddInt16("posted", int16_t(entry->count));
        m.AddInt16("type", int16_t(entry->type));
        m.AddInt32("index", index);
    }
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveNewsCategory()
{
    const auto transaction = Transaction();
    const uint32_t id = TransactionIdOf();
    std::string category;
    {
        kit::AutoLock lock(m_listLock);
        auto found =
            std::find_if(m_newsCategoryRequests.begin(), m_newsCategoryRequests.end(),
                         [id](const PendingNewsCategory& entry) { return entry.id == id; });
        if (found != m_newsCategoryRequests.end()) {
            category = std::move(found->path);
            m_newsCategoryRequests.erase(found);
        }
    }
    kit::Message m(H_NEWS_CATEGORY_RECEIVED);
    hl::FieldReader reader(hl::FieldBytesOf(transaction));
    if (const auto first = reader.Next()) {
        // Whatever the list's count claims, only whole records inside the field are read.
        if (const auto list = hl::ReadArticleList(first->data)) {
            for (const hl::ArticleRecord& article : list->articles) {
                m.AddString("subject", article.title);
                m.AddString("sender", article.poster);
                const int64_t time =
                    hl::HotlineDateToUnix(article.date).value_or(int64_t(article.date.seconds));
                m.AddInt32("time", ClampToInt32(time));
                m.AddInt32("parent_id", int32_t(article.parentId));
                // Articles are known by 16-bit ids everywhere else.
                m.AddInt16("index", int16_t(uint16_t(article.id)));
            }
        }
    }
    m.AddString("category", category);
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveNews()
{
    const uint32_t id = TransactionIdOf();
    std::string category;
    uint16_t thread = 0;
    {
        kit::AutoLock lock(m_listLock);
        auto found = std::find_if(m_newsArticleRequests.begin(), m_newsArticleRequests.end(),
                                  [id](const PendingNewsArticle& entry) { return entry.id == id; });
        if (found != m_newsArticleRequests.end()) {
            category = std::move(found->category);
            thread = found->thread;
            m_newsArticleRequests.erase(found);
        }
    }
    std::string subject, sender, date, content;
    hl::ForEachField(hl::FieldBytesOf(Transaction()), [&](const hl::Field& field) {
        switch (field.id) {
            case hl::FIELD_ARTICLE_TITLE:
                subject = field.Text();
                break;
            case hl::FIELD_ARTICLE_POSTER:
                sender = field.Text();
                break;
            case hl::FIELD_ARTICLE_DATA:
                content = field.Text();
                break;
            case hl::FIELD_ARTICLE_DATE: {
                const auto when = hl::ReadHotlineDate(field.data);
                date = when ? hl::DateText(*when) : std::string();
                break;
            }
            default:
                break;
        }
    });
    kit::Message m(H_NEWS_ARTICLE_RECEIVED);
    m.AddString("subject", subject);
    m.AddString("sender", sender);
    m.AddString("date", date);
    m.AddString("content", content);
    // Which article this is: the window may have moved on to another one meanwhile.
    m.AddString("category", category);
    m.AddInt16("thread", int16_t(thread));
    PostToApplication(std::move(m));
}

void HotlineClient::ReceiveNewsError(const HLTASK& task)
{
    switch (task.type) {
        case TASK_NEWS_FILE:
        case TASK_NEWS_FOLDER:
        case TASK_NEWS_CATEGORY:
        case TASK_NEWS_ARTICLE:
            break;
        default:
            return;
    }
    std::string text;
    for (const std::string& part : ReplyErrorTexts()) text += (text.empty() ? "" : "\n") + part;
    kit::Message m(MSG_NEWS_REQUEST_FAILED);
    m.AddInt32("task_type", int32_t(task.type));
    m.AddString("text", text);
    PostToApplication(std::move(m));
}
