#include "engine/HotlineClient.h"

#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "kit/NetEndpoint.h"
#include "store/HPrefs.h"

#include <algorithm>
#include <cerrno>

HotlineClient::HotlineClient(HPrefs& prefs, Targets targets,
                             std::shared_ptr<const EngineClock> clock)
    : kit::Looper(kLooperName, kQueueCapacity),
      m_prefs(prefs),
      m_clock(clock ? std::move(clock) : EngineClock::System()),
      m_targets(std::move(targets))
{
    hx_reset();
}

HotlineClient::~HotlineClient()
{
    // The loop first: a command still queued (a connect, say) runs before it stops, and the
    // close after it then ends whatever that command started.
    Quit();
    Close();
}

void HotlineClient::SetTargets(Targets targets)
{
    std::lock_guard guard(m_targetsLock);
    m_targets = std::move(targets);
}

int32_t HotlineClient::ServerVersion() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverVersion;
}

std::string HotlineClient::ServerName() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverName;
}

std::string HotlineClient::ServerAddress() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverAddress;
}

uint16_t HotlineClient::ServerPort() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverPort;
}

std::string HotlineClient::ServerFingerprint() const
{
    std::lock_guard guard(m_infoLock);
    return m_serverFingerprint;
}

// --- Commands ---

void HotlineClient::RunCommand(const kit::Message& message)
{
    if (RunAccountCommand(message)) return;
    switch (message.what) {
        case H_CONNECT:
            OnConnectCommand(message);
            break;
        case H_LOGIN:
            OnLoginCommand(message);
            break;
        case MSG_CERTIFICATE_ANSWER:
            OnCertificateAnswer(message);
            break;
        case H_SEND_CHAT:
            if (message.HasField("text"))
                SendChat(message.GetString("text"), message.GetBool("emote"));
            break;
        case H_FILE_LIST_REQUEST:
            SendFileList(message.GetString("path"), message.GetInt32("index", 0));
            break;
        case H_SEND_MESSAGE:
            if (message.HasField("text")) {
                SendMessage(uint32_t(message.GetInt32("sock")), message.GetString("text"));
            }
            break;
        case H_KICK_USER:
        case MSG_KICK_USER:
            SendUserKick(uint32_t(message.GetInt32("sock")));
            break;
        case H_BAN_USER:
            SendUserKickBan(uint32_t(message.GetInt32("sock")));
            break;
        case H_CHANGE_USER:
            SendUserChange(message.GetString("nick"), uint16_t(message.GetInt32("icon")));
            break;
        case MSG_USER_GET_INFO:
            SendUserGetInfo(uint32_t(message.GetInt32("sock")));
            break;
        // Files
        case H_MAKE_FOLDER:
            OnMakeFolderCommand(message);
            break;
        case H_FILE_INFO_REQUEST:
            SendGetFileInfo(message.GetString("path"));
            break;
        case H_DELETE_FILE:
            SendFileDelete(message.GetString("path"));
            break;
        case H_MOVE_FILE:
            OnMoveFileCommand(message);
            break;
        case MSG_FILE_GET:
            OnFileGetCommand(message);
            break;
        case MSG_FOLDER_GET:
            SendFolderGet(message.GetString("remotepath"), message.GetString("localpath"));
            break;
        case MSG_FOLDER_PUT:
            SendFolderPut(message.GetString("remotepath"), message.GetString("localpath"));
            break;
        case MSG_FILE_PUT:
            SendFilePut(message.GetString("remotepath"), message.GetString("localpath"),
                        uint32_t(IntegerOf(message, "resume")), 0);
            break;
        // News
        case H_NEWS_FILE_REQUEST:
            SendNewsGetFile();
            break;
        case H_POST_NEWS:
            if (message.HasField("text")) SendNewsPost(message.GetString("text"));
            break;
        case H_NEWS_DIR_REQUEST:
            SendNewsDirList(message.GetString("path"), int32_t(IntegerOf(message, "index")));
            break;
        case H_NEWS_CATEGORY_REQUEST:
            SendNewsCategory(message.GetString("path"));
            break;
        case H_NEWS_ARTICLE_REQUEST:
            SendNewsGet(message.GetString("category"), uint16_t(IntegerOf(message, "thread")),
                        hl::kArticleFlavor);
            break;
        case H_POST_THREAD:
            SendNewsPostThread(
                message.GetString("category"), uint16_t(IntegerOf(message, "reply_thread")),
                message.GetString("subject"), uint16_t(IntegerOf(message, "parent_thread")),
                message.GetString("message"), hl::kArticleFlavor);
            break;
        case H_NEWS_CREATE_FOLDER:
            SendNewsCreateFolder(message.GetString("path"), message.GetString("text"));
            break;
        case H_NEWS_CREATE_CATEGORY:
            SendNewsCreateCategory(message.GetString("path"), message.GetString("text"));
            break;
        case H_NEWS_DELETE_THREAD:
            SendDeleteThread(message.GetString("path"), uint16_t(IntegerOf(message, "thread")));
            break;
        case H_NEWS_DELETE_CATEGORY:
            SendDeleteCategory(message.GetString("path"));
            break;
        // Private chat
        case H_PRVCHAT_CREATE:
            SendChatCreate(uint32_t(IntegerOf(message, "sock")));
            break;
        case H_PRVCHAT_JOIN:
            SendChatJoin(uint32_t(IntegerOf(message, "pcref")), message.GetBool("rejoin"));
            break;
        case H_PRVCHAT_INVITE:
            SendChatInvite(uint32_t(IntegerOf(message, "pcref")),
                           uint32_t(IntegerOf(message, "sock")));
            break;
        case H_PRVCHAT_DECLINE:
            SendDeclineChat(uint32_t(IntegerOf(message, "pcref")));
            break;
        case H_PRVCHAT_LEAVE:
            SendChatLeave(uint32_t(IntegerOf(message, "pcref")));
            break;
        case H_SEND_PRVCHAT:
            if (message.HasField("text")) {
                SendChatChat(uint32_t(IntegerOf(message, "pcref")), message.GetString("text"));
            }
            break;
        case H_PRVCHAT_SET_TOPIC:
            if (message.HasField("text")) {
                SendPrvChatTopicChange(message.GetString("text"),
                                       uint32_t(IntegerOf(message, "pcref")));
            }
            break;
        case H_AGREE:
            // An older server never asked for it and would not know it.
            if (ServerVersion() >= hl::kUserOptionsVersion) SendUserState(hl::TRAN_AGREED);
            break;
        case H_DISCONNECT:
            Close();
            m_connected = false;
            m_closing = false;
            break;
        default:
            // Codes the engine does not know change nothing.
            break;
    }
}

int64_t HotlineClient::IntegerOf(const kit::Message& message, std::string_view name,
                                 int64_t fallback)
{
    // Windows send ids and numbers as int16 or int32 as it suits them.
    int32_t i32 = 0;
    int16_t i16 = 0;
    int64_t i64 = 0;
    int8_t i8 = 0;
    if (message.FindInt32(name, &i32)) return i32;
    if (message.FindInt16(name, &i16)) return i16;
    if (message.FindInt64(name, &i64)) return i64;
    if (message.FindInt8(name, &i8)) return i8;
    return fallback;
}

// --- Wire I/O ---

std::shared_ptr<kit::NetEndpoint> HotlineClient::Endpoint() const
{
    std::lock_guard guard(m_endpointLock);
    return m_endpoint;
}

long HotlineClient::WriteData(const void* data, size_t size)
{
    std::shared_ptr<kit::NetEndpoint> endpoint;
    ssize_t sent = -1;
    {
        kit::AutoLock lock(m_connectionLock);
        m_lastSendTime = m_clock->NowSeconds();
        endpoint = Endpoint();
        if (!endpoint) return -1;
        sent = endpoint->Send(data, size, std::chrono::milliseconds(m_sendTimeoutMs.load()));
    }
    // Out of the lock: the receive thread needs it to notice the close.
    if (sent < 0 && endpoint->Error() == ETIMEDOUT) SendTimedOut(*endpoint);
    return long(sent);
}

void HotlineClient::SendTimedOut(kit::NetEndpoint& endpoint)
{
    if (m_closing || m_sendTimedOut.exchange(true)) return;
    const auto seconds = (m_sendTimeoutMs.load() + 999) / 1000;
    PostAlert("Connection was closed...",
              "The server took nothing of what was sent to it for " + std::to_string(seconds) +
                  (seconds == 1 ? " second" : " seconds") + ", so the connection was closed.",
              kit::AlertKind::Stop, true);
    // Part of a request may have gone: nothing sent after it would make sense to the server.
    // The receive loop notices the close and clears up.
    endpoint.Close();
}

long HotlineClient::ReceiveData(void* buffer, size_t size, std::chrono::milliseconds timeout)
{
    kit::AutoLock lock(m_connectionLock);
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t total = 0;
    while (total < size) {
        const auto endpoint = Endpoint();
        if (!endpoint || !endpoint->WaitForData(timeout)) break;
        const ssize_t n = endpoint->Receive(bytes + total, size - total);
        if (n <= 0) break;
        total += size_t(n);
    }
    return long(total);
}

int32_t HotlineClient::WireEncoding() const
{
    return m_prefs.GetInt32("encoding");
}

// --- Posting ---

void HotlineClient::PostToApplication(kit::Message message) const
{
    std::unique_lock guard(m_targetsLock);
    const kit::Messenger target = m_targets.application;
    guard.unlock();
    target.SendMessage(std::move(message));
}

void HotlineClient::PostToMainWindow(kit::Message message) const
{
    std::unique_lock guard(m_targetsLock);
    const kit::Messenger target = m_targets.mainWindow;
    guard.unlock();
    target.SendMessage(std::move(message));
}

void HotlineClient::PostToTaskWindow(kit::Message message) const
{
    std::unique_lock guard(m_targetsLock);
    const kit::Messenger target = m_targets.taskWindow;
    guard.unlock();
    target.SendMessage(std::move(message));
}

void HotlineClient::PostAlert(std::string_view title, std::string_view text, kit::AlertKind kind,
                              bool beep) const
{
    kit::Message alert = kit::MakeAlertRequest(title, text, kind);
    // The application sounds the system beep before showing such an alert.
    if (beep) alert.AddBool("beep", true);
    PostToApplication(std::move(alert));
}

void HotlineClient::ReportUnsendable(std::string_view what) const
{
    PostAlert("Error", std::string(what) + " is too long to send.", kit::AlertKind::Stop);
}

bool HotlineClient::TextFits(std::string_view what, std::string_view text, size_t limit) const
{
    if (text.size() <= limit) return true;
    PostAlert("Error",
              std::string(what) + " is too long to send: " + std::to_string(text.size()) +
                  " bytes, at most " + std::to_string(limit) + " go in one request.",
              kit::AlertKind::Stop);
    return false;
}

void HotlineClient::AddTask(std::string_view label, uint32_t task, int32_t type)
{
    kit::Message m(MSG_TASK_ADD);
    m.AddString("label", label);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("type", type);
    PostToTaskWindow(std::move(m));
}

void HotlineClient::UpdateTask(uint32_t task, int32_t value)
{
    kit::Message m(MSG_TASK_UPDATE);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("update", value);
    PostToTaskWindow(std::move(m));
}

void HotlineClient::RemoveTask(uint32_t task)
{
    kit::Message m(MSG_TASK_REMOVE);
    m.AddInt32("task", int32_t(task));
    PostToTaskWindow(std::move(m));
}

void HotlineClient::SetTaskMax(uint32_t task, int32_t max)
{
    kit::Message m(MSG_TASK_SET_MAX);
    m.AddInt32("task", int32_t(task));
    m.AddInt32("max_value", max);
    PostToTaskWindow(std::move(m));
}

// --- Pending tasks ---

void HotlineClient::AddTaskList(uint32_t id, TaskType type)
{
    kit::AutoLock lock(m_listLock);
    m_tasks.push_back(HLTASK{id, type});
}

std::optional<HLTASK> HotlineClient::FindTaskList(uint32_t id) const
{
    kit::AutoLock lock(m_listLock);
    auto found = std::find_if(m_tasks.rbegin(), m_tasks.rend(),
                              [id](const HLTASK& task) { return task.id == id; });
    if (found == m_tasks.rend()) return std::nullopt;
    return *found;
}

void HotlineClient::RemoveTaskList(const HLTASK& task)
{
    kit::AutoLock lock(m_listLock);
    auto found = std::find_if(m_tasks.rbegin(), m_tasks.rend(), [&task](const HLTASK& entry) {
        return entry.id == task.id && entry.type == task.type;
    });
    if (found != m_tasks.rend()) m_tasks.erase(std::next(found).base());
}

size_t HotlineClient::PendingTaskCount() const
{
    kit::AutoLock lock(m_listLock);
    return m_tasks.size();
}

void HotlineClient::ClearPendingLists()
{
    kit::AutoLock lock(m_listLock);
    m_tasks.clear();
    m_fileListRequests.clear();
    m_transferRequests.clear();
    m_newsFolderRequests.clear();
    m_newsCategoryRequests.clear();
    m_newsArticleRequests.clear();
    m_prvChatJoins.clear();
    m_waiting.clear();
}

size_t HotlineClient::PendingEntryCount() const
{
    kit::AutoLock lock(m_listLock);
    return m_fileListRequests.size() + m_transferRequests.size() + m_newsFolderRequests.size() +
           m_newsCategoryRequests.size() + m_newsArticleRequests.size() + m_prvChatJoins.size();
}

void HotlineClient::DropPendingEntries(const HLTASK& task)
{
    kit::AutoLock lock(m_listLock);
    const auto sameId = [&task](const auto& entry) { return entry.id == task.id; };
    switch (task.type) {
        case TASK_FILE_LIST:
            m_fileListRequests.remove_if(sameId);
            break;
        case TASK_TRANSFER:
            m_transferRequests.remove_if(sameId);
            break;
        case TASK_NEWS_FOLDER:
            m_newsFolderRequests.remove_if(sameId);
            break;
        case TASK_NEWS_CATEGORY:
            m_newsCategoryRequests.remove_if(sameId);
            break;
        case TASK_NEWS_ARTICLE:
            m_newsArticleRequests.remove_if(sameId);
            break;
        case TASK_PRVCHAT_JOIN:
            m_prvChatJoins.remove_if(sameId);
            break;
        default:
            break;
    }
}
