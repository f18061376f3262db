#include "app/HApp.h"

#include "app/AlertWords.h"
#include "app/AppMessages.h"
#include "app/HNotifier.h"
#include "app/HSoundPlayer.h"
#include "app/HWindow.h"
#include "chat/ChatContext.h"
#include "chat/ChatMessages.h"
#include "chat/HAgreeWindow.h"
#include "chat/HInfoWindow.h"
#include "chat/HPrvChatWindow.h"
#include "chat/InvitationWindow.h"
#include "dialogs/CertificateQuestion.h"
#include "dialogs/FirstNickDialog.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/PrivateChatMessages.h"
#include "engine/ReconnectSchedule.h"
#include "engine/SessionMessages.h"
#include "engine/UserMessages.h"
#include "files/FileMessages.h"
#include "files/HFileWindow.h"
#include "kit/AlertRequest.h"
#include "kit/Paths.h"
#include "store/BookmarkFile.h"
#include "store/ChatLog.h"
#include "store/HIconSet.h"
#include "store/HPrefs.h"
#include "store/SoundEvents.h"
#include "transfer/MemoryDownloadJob.h"
#include "transfer/TransferList.h"
#include "transferui/HTaskWindow.h"
#include "widgets/BroadcastTarget.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/PasswordKeeper.h"
#include "widgets/PlainButtonStyle.h"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>

namespace {

// The engine posts a message from the server itself under the code of a chat command.
constexpr uint32_t H_SERVER_MESSAGE = H_SEND_CHAT;

HPrefs::Environment DesktopEnvironment()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    HPrefs::Environment env;
    env.fixedFontFamily = fixed.family().toStdString();
    const QString style = fixed.styleName();
    env.fixedFontStyle = style.isEmpty() ? std::string("Regular") : style.toStdString();
    // The chat in the desktop's own colours; nicks in a blue that reads on them.
    const QPalette palette = QApplication::palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    auto pack = [](const QColor& c) { return int32_t(c.rgb() & 0xFFFFFF); };
    env.backColor = pack(base);
    env.fontColor = pack(text);
    env.nickColor = pack(HUserItem::ReadableOn(QColor(26, 95, 180), base));
    env.urlColor = pack(palette.color(QPalette::Link));
    return env;
}

}  // namespace

HApp::HApp() : HApp(Options()) {}

HApp::HApp(Options options)
{
    PlainButtonStyle::Install();
    // Shift+F10 as the Menu key; the filter goes with this object.
    if (qApp) {
        qApp->installEventFilter(new KeyboardAccess::MenuKeyFilter(this));
        new KeyboardAccess::FocusRing(this);
    }
    // The store may complain before the event loop runs; its alert waits in the queue.
    const kit::Messenger self = Messenger();
    m_askFirstNick = options.askFirstNick;
    // A first start writes its settings once, with the first window's frame in them.
    m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", DesktopEnvironment(),
                                       options.settingsDir, HPrefs::FirstStore::kLater);
    m_prefs->SetAlertHandler([self](const std::string& title, const std::string& text) {
        self.SendMessage(kit::MakeAlertRequest(title, text));
    });
    m_prefs->LoadPrefs();
    m_soundOn = m_prefs->GetBool("sound");

    const std::filesystem::path data =
        options.dataDir.empty() ? kit::Paths::DataDir() : options.dataDir;
    m_bookmarkDir = options.bookmarkDir.empty() ? kit::Paths::BookmarkDir() : options.bookmarkDir;
    m_chatLogs = std::make_unique<ChatLog>(options.logDir);
    m_historyTimer = new QTimer(this);
    m_historyTimer->setSingleShot(true);
    m_historyTimer->setInterval(ChatLog::kMaxHold);
    connect(m_historyTimer, &QTimer::timeout, this, [this] { KeepHistoryOnDisk(); });
    MakeNotifier();
    m_reconnect = std::make_unique<ReconnectSchedule>();
    m_passwords = new PasswordKeeper(this);
    std::filesystem::path iconSet = options.iconSet;
    if (iconSet.empty()) {
        std::error_code ec;
        iconSet = kit::Paths::UserIconSet();
        if (!std::filesystem::exists(iconSet, ec)) iconSet = data / "UserIcons" / "hotline.rsrc";
    }
    OpenResource(iconSet);
    m_sounds = std::make_unique<HSoundPlayer>(*m_prefs, data / "Sounds", this);

    m_engine = std::make_unique<HotlineClient>(*m_prefs, HotlineClient::Targets{self, {}, {}});
    m_engine->Run();
    m_taskWindow = std::make_unique<HTaskWindow>(
        m_prefs->GetRect("task_rect"), *m_prefs, self,
        [this](const kit::Rect& frame) { SaveRect("task_rect", frame); });
    m_mainWindow = std::make_unique<HWindow>(*this);
    m_mainWindow->SetConnectionState(m_connection);
    m_engine->SetTargets({self, m_mainWindow->Messenger(), m_taskWindow->Messenger()});
    // Resumed transfers ask the engine themselves; the unfinished ones of the last run come
    // back paused.
    m_taskWindow->SetEngine(EngineMessenger());
    m_taskWindow->KeepListIn(options.transferList.empty() ? hl::TransferList::DefaultPath()
                                                          : options.transferList);
    auto* pulse = new QTimer(this);
    connect(pulse, &QTimer::timeout, this, [this] { CheckConnection(); });
    pulse->start(500);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { QuitRequested(); });
}

HApp::~HApp()
{
    QuitRequested();
    m_bannerJob.reset();  // it reads the settings
    m_mainWindow.reset();
    m_taskWindow.reset();  // its rows hold the settings
    m_engine.reset();
    m_prefs.reset();  // stores the settings one last time
}

void HApp::Start(const QStringList& arguments)
{
    // The first nick goes into the one write of a first start, with the frame.
    const bool askNick = m_askFirstNick && m_prefs->FirstStart() && Nick() == hl::kDefaultNick;
    if (m_prefs->FirstStart() && Nick() == hl::kDefaultNick)
        m_prefs->SetData("nick", FirstNick(arguments));
    // Asked for before the window is shown: the engine connects on its own thread while this
    // one puts the window on the screen.
    if (!askNick) OpenArguments(arguments);
    m_mainWindow->show();
    // The transfer list opens with its first transfer (or Show Tasks), beside the main window.
    m_taskWindow->installEventFilter(this);
    // Transfers kept from the last run wait in it for "Resume All".
    if (m_taskWindow->CountPaused() > 0) m_taskWindow->ShowHide(true);
    // Shown last, so that the window a person works in is the one in front.
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    // The first frame is kept at once: a first run that is killed rather than quit would
    // otherwise leave the small stored default for every later start.
    if (m_prefs->FirstStart()) m_mainWindow->SaveFrame();
    if (!askNick) return;
    // Nothing connects before the name is chosen: the login carries it.
    auto* ask = new FirstNickDialog(QString::fromStdString(Nick()), m_mainWindow.get());
    ask->setObjectName(QStringLiteral("first_nick"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QDialog::finished, this, [this, ask, arguments](int result) {
        // Closed by Quit: nothing is to connect any more.
        if (m_quitting) return;
        if (result == QDialog::Accepted) {
            m_prefs->SetData("nick", ask->Nick().toStdString());
            m_prefs->StorePrefs();
        }
        OpenArguments(arguments);
    });
    ask->open();
}

void HApp::OpenArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) OpenArgument(argument);
    // The very first start, with nothing to connect to yet: the connect window explains itself.
    if (arguments.isEmpty() && m_prefs->FirstStart() && BookmarkFile::List(m_bookmarkDir).empty())
        m_mainWindow->Messenger().SendMessage(appmsg::kConnectWindow);
}

std::string HApp::FirstNick(const QStringList& arguments)
{
    // The login of a link to connect to, else the name one has on this machine.
    for (const QString& argument : arguments) {
        std::string portError;
        if (auto url = BookmarkFile::ParseUrl(argument.toStdString(), &portError);
            url && !url->login.empty() && url->login != "guest")
            return url->login;
    }
    if (const passwd* user = getpwuid(getuid()); user && user->pw_name && *user->pw_name)
        return user->pw_name;
    if (const char* name = getenv("USER"); name && *name) return name;
    return hl::kDefaultNick;
}

void HApp::OpenArgument(const QString& argument)
{
    const std::string text = argument.toStdString();
    std::string portError;
    if (auto url = BookmarkFile::ParseUrl(text, &portError)) {
        // At once, not through the queue: a start's connect goes out before its window is shown.
        Connect(*url, false);
        return;
    }
    if (!portError.empty()) {
        // The only complaint about an address that parses is its port.
        Messenger().SendMessage(kit::MakeAlertRequest(
            tr("Error").toStdString(),
            tr("Cannot connect to %1: The port must be a number from 1 to 65535.")
                .arg(argument)
                .toStdString(),
            kit::AlertKind::Stop));
        return;
    }
    Bookmark b;
    switch (BookmarkFile::Load(text, &b)) {
        case BookmarkFile::LoadStatus::Ok: {
            Connect(b, false);
            break;
        }
        case BookmarkFile::LoadStatus::Bad:
            Messenger().SendMessage(kit::MakeAlertRequest(tr("Error").toStdString(),
                                                          tr("Bad bookmark file...").toStdString(),
                                                          kit::AlertKind::Stop));
            break;
        case BookmarkFile::LoadStatus::BadPort:
            Messenger().SendMessage(kit::MakeAlertRequest(
                tr("Error").toStdString(),
                tr("Bad bookmark file %1: The port must be a number from 1 to 65535.")
                    .arg(argument)
                    .toStdString(),
                kit::AlertKind::Stop));
            break;
        case BookmarkFile::LoadStatus::CannotOpen:
            Messenger().SendMessage(
                kit::MakeAlertRequest(tr("Error").toStdString(),
                                      tr("Cannot open %1: it is neither a bookmark file nor a "
                                         "hotline:// address.")
                                          .arg(argument)
                                          .toStdString(),
                                      kit::AlertKind::Stop));
            break;
    }
}

void HApp::OpenFromLaterStart(const QStringList& arguments)
{
    if (m_quitting) return;
    m_mainWindow->show();
    if (m_mainWindow->isMinimized()) m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    for (const QString& argument : arguments) OpenArgument(argument);
}

kit::Messenger HApp::EngineMessenger() const
{
    return m_engine->Messenger();
}

ChatContext HApp::MakeChatContext()
{
    return ChatContext{
        Prefs(),
        Messenger(),
        EngineMessenger(),
        [this](int number) { return GetIcon(number); },
        IconSetIsDataFile(),
        [this] { return m_engine->Access(); },
        [this](const std::string& who, const std::string& line) { KeepChat(who, line); },
        [this](const std::string& who) { return ChatHistory(who); },
        [this](const std::string& who, const QString& needle, const std::string& before,
               size_t limit) { return SearchHistory(who, needle, before, limit); }};
}

bool HApp::IsConnected() const
{
    return m_engine && m_engine->isConnected();
}

bool HApp::IsLoggedIn() const
{
    return IsConnected() && m_connection.IsConnected();
}

std::string HApp::ServerName() const
{
    return m_engine->ServerName();
}

void HApp::OpenResource(const std::filesystem::path& path)
{
    // A file of neither form leaves no icon set: every lookup gives nothing.
    std::lock_guard lock(m_iconLock);
    m_iconPictures.clear();
    m_iconSet = std::make_unique<HIconSet>();
    m_iconSet->Open(path.string(), m_prefs->GetBool("preload"));
}

bool HApp::IconSetIsDataFile() const
{
    return m_iconSet && m_iconSet->IsDataFile();
}

QPixmap HApp::GetIcon(int number)
{
    std::lock_guard lock(m_iconLock);
    if (!m_iconSet) return {};
    if (const auto it = m_iconPictures.constFind(number); it != m_iconPictures.cend())
        return it.value();
    QPixmap pixmap;
    auto image = m_iconSet->GetIcon(number);
    if (image && image->width != 0 && image->height != 0) {
        QImage picture(image->rgba.data(), int(image->width), int(image->height),
                       int(image->width) * 4, QImage::Format_RGBA8888);
        pixmap = QPixmap::fromImage(picture.copy());
    }
    m_iconPictures.insert(number, pixmap);
    return pixmap;
}

void HApp::MessageReceived(const kit::Message& message)
{
    if (m_observer) m_observer(message);
    NotifyFor(message);
    WatchConnection(message);
    // The ends of the requests this object ticketed itself come back here first.
    if (message.what == MSG_REQUEST_DONE && RequestDone(message)) return;
    if (message.what == MSG_REQUEST_DONE && HTaskWindow::OwnsTicket(message.ticket)) {
        m_taskWindow->MessageReceived(message);
        return;
    }
    if (RouteNews(message) || RouteAccounts(message) || RouteBanner(message)) return;
    switch (message.what) {
        case HTaskWindow::kServerWanted:
            TransferServerWanted(message);
            break;
        case HTaskWindow::kUploadFinished:
            if (HFileWindow* files = m_mainWindow->FileWindow())
                files->UploadFinished(message.GetString("remotepath"));
            break;
        case kit::kAlertRequest:
            m_connection.NoteAlert(AlertWords::Of(kit::AlertOf(message)).text.toStdString());

            if (IsCertificateAlert(message)) m_certificateChanged = true;
            ShowAlert(message);
            break;
        case MSG_CONNECTION_ENDED: {
            const bool open = m_connection.phase() != ConnectionState::Phase::Disconnected;
            m_connection.Ended();
            ConnectionChanged();
            if (open) LostConnection();
            break;
        }
        case MSG_LOGGED_IN:
            m_connection.LoggedIn();
            ConnectionChanged();
            if (m_soundOn) m_sounds->Play(appmsg::kSoundLoggedIn);
            break;
        case H_CONNECTED:
            if (const auto* connected = message.Body<hl::Connected>())
                m_connection.SetTls(connected->tls);
            ConnectionChanged();
            SendLogin();
            break;
        case MSG_CERTIFICATE_QUESTION:
            if (const auto* asked = message.Body<hl::CertificateQuestion>()) {
                auto* question =
                    new CertificateQuestion(*asked, EngineMessenger(), m_mainWindow.get());
                question->setWindowModality(Qt::ApplicationModal);
                question->show();
            }
            break;
        case H_CHAT_RECEIVED:
            if (m_soundOn) m_sounds->Play(appmsg::kSoundChat);
            m_mainWindow->MessageReceived(message);
            break;
        case H_MESSAGE_RECEIVED:
        case chatmsg::kOpenConversation:
        case chatmsg::kConversationClosed:
            m_mainWindow->MessageReceived(message);
            break;
        case appmsg::kStyleChanged:
            // Every open window with chat text: main window, conversations, rooms and the rest.
            BroadcastTarget::Broadcast(message);
            break;
        case H_USER_CHANGED:
            m_mainWindow->MessageReceived(message);
            for (HPrvChatWindow* w : PrvChatWindows()) w->MessageReceived(message);
            break;
        case H_PRVCHAT_JOINED:
        case H_PRVCHAT_USER_LIST:
        case H_PRVCHAT_TEXT_RECEIVED:
        case H_PRVCHAT_USER_CHANGED:
        case H_PRVCHAT_USER_LEFT:
        case H_PRVCHAT_TOPIC_CHANGED:
        case chatmsg::kSendPrvChat:
        case chatmsg::kInviteToPrvChat:
        case chatmsg::kPrvChatClosed:
        case appmsg::kCreatePrvChat:
        case MSG_PRVCHAT_INVITATION:
        case MSG_PRVCHAT_REJOIN_FAILED:
            RoutePrvChat(message);
            break;
        case MSG_FILE_INFO_RECEIVED:
            if (const auto* info = message.Body<hl::FileInfo>()) {
                (new HInfoWindow(QString::fromStdString(info->title),
                                 QString::fromStdString(info->text)))
                    ->show();
            }
            break;
        case H_AGREEMENT_RECEIVED: {
            const auto* body = message.Body<hl::AgreementReceived>();
            if (!body) break;
            const std::string& text = body->text;
            // Coming back by itself to a server whose agreement the user agreed to: asked
            // again only when its text has changed. One left unanswered is asked again.
            const std::string server = ServerKey();
            const bool seen =
                m_agreedAgreements.count(server) && m_agreedAgreements[server] == text;
            if (m_reconnectAttempt && seen) {
                if (body->awaitsAnswer) ForwardToEngineIfConnected(kit::Message(H_AGREE));
                RejoinRooms();
                break;
            }
            // A later server waits for the answer; an older one only shows its text.
            m_awaitingAgree = body->awaitsAnswer;
            if (m_awaitingAgree) {
                m_agreedAgreements.erase(server);
                m_unansweredAgreement = {server, text};
            } else {
                m_agreedAgreements[server] = text;
            }
            HAgreeWindow* agreement =
                body->awaitsAnswer ? HAgreeWindow::AgreementToAnswer(*m_prefs, text, Messenger())
                                   : HAgreeWindow::Agreement(*m_prefs, text);
            m_agreement = agreement;
            // Once it is read, the person can type into the chat at once.
            connect(agreement, &QObject::destroyed, this, [this] {
                if (m_connection.IsConnected()) m_mainWindow->FocusChatInput();
            });
            agreement->show();
            agreement->raise();
            agreement->activateWindow();  // read first; Enter closes it
            break;
        }
        case chatmsg::kAgree:
            m_awaitingAgree = false;
            if (!m_unansweredAgreement.first.empty())
                m_agreedAgreements[m_unansweredAgreement.first] = m_unansweredAgreement.second;
            m_unansweredAgreement = {};
            ForwardToEngineIfConnected(kit::Message(H_AGREE));
            RejoinRooms();  // with the name the server takes at the agreement
            break;
        case H_SERVER_MESSAGE: {
            const auto* said = message.Body<hl::ServerMessage>();
            if (!said) break;
            // One window, newest last: a server that sends them without end opens no more.
            if (m_serverMessages) {
                m_serverMessages->AddMessage(said->text);
            } else {
                m_serverMessages = HAgreeWindow::AdminMessage(*m_prefs, said->text);
                m_serverMessages->show();
            }
            Messenger().SendMessage(appmsg::kSoundServerMessage);
            break;
        }
        case H_USER_INFO_RECEIVED:
            if (const auto* info = message.Body<hl::UserInfoReceived>())
                HInfoWindow::UserInfo(info->nick, info->info)->show();
            break;
        case H_SERVER_VERSION_RECEIVED: {
            const auto* server = message.Body<hl::ServerIdentity>();
            if (!server) break;
            if (!server->name.empty()) {
                m_connection.SetServerName(server->name);
                ConnectionChanged();
            }
            m_serverVersion = server->version;
            OpenHistory();
            break;
        }
        case MSG_KICK_USER:
        case MSG_USER_GET_INFO:
            // A window's request on a user, by the user's id.
            if (message.Body<hl::UserTarget>()) ForwardToEngineIfConnected(message);
            break;
        case H_FILE_LIST_RECEIVED:
        case MSG_FILE_LIST_FAILED:
        case MSG_PREVIEW_GRANTED:
        case MSG_PREVIEW_FAILED:
            if (HFileWindow* files = m_mainWindow->FileWindow()) files->MessageReceived(message);
            break;
        case filemsg::kFileListRequest: {
            kit::Message request = message;
            request.what = H_FILE_LIST_REQUEST;
            ForwardToEngineIfConnected(request);
            break;
        }
        case appmsg::kChatInput:
            if (const auto* typed = message.Body<appmsg::ChatInput>())
                ForwardToEngineIfConnected(
                    kit::Message::Of(H_SEND_CHAT, hl::SendChat{typed->text, typed->emote}));
            break;
        case chatmsg::kSendMessage:
            SendPrivateMessage(message);
            break;
        case appmsg::kSetNickAndIcon: {
            SetNick(message.GetString("nick"));
            SetIcon(message.GetInt32("icon"));
            ForwardToEngineIfConnected(
                kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{Nick(), uint16_t(Icon())}));
            break;
        }
        case appmsg::kDisconnect:
            DropBanner();
            [[fallthrough]];
        case chatmsg::kDisagree:
            CancelReconnect({});
            m_engine->Close();
            m_connection.Closed();
            ConnectionChanged();
            break;
        case appmsg::kReloadIcons: {
            std::lock_guard lock(m_iconLock);
            m_iconPictures.clear();
            if (m_iconSet) m_iconSet->Reload(m_prefs->GetBool("preload"));
            break;
        }
        case appmsg::kConnectRequest:
            if (const auto* server = message.Body<Bookmark>()) Connect(*server, false);
            break;
        default:
            if (FindSoundEvent(message.what)) {
                if (m_soundOn) m_sounds->Play(message.what);
            }
            break;
    }
}

std::vector<HPrvChatWindow*> HApp::PrvChatWindows() const
{
    std::vector<HPrvChatWindow*> open;
    for (const auto& w : m_prvChats)
        if (w) open.push_back(w.data());
    return open;
}

HPrvChatWindow* HApp::FindPrvChat(uint32_t pcref) const
{
    for (HPrvChatWindow* w : PrvChatWindows())
        if (w->PrivateChatReference() == pcref) return w;
    return nullptr;
}

namespace {

// The room a private chat event or request is about: from its body, else (a room's text, the
// main window's create request) from its "pcref".
uint32_t RoomOf(const kit::Message& message)
{
    if (const auto* b = message.Body<hl::ChatReceived>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatRoom>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatMembers>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatMemberChanged>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatMemberLeft>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatTopic>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatInvitation>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatRejoinFailed>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatSend>()) return b->room;
    if (const auto* b = message.Body<hl::PrivateChatInvite>()) return b->room;
    if (const auto* b = message.Body<chatmsg::PrvChatClosed>()) return b->room;
    return chatmsg::ChatRef(message);
}

}  // namespace

void HApp::RoutePrvChat(const kit::Message& message)
{
    const uint32_t pcref = RoomOf(message);
    HPrvChatWindow* window = FindPrvChat(pcref);
    switch (message.what) {
        case H_PRVCHAT_JOINED: {
            // One window per room: a second join (two invitations to the same room both answered)
            // brings the open one forward. A closing window is on its way out and does not count.
            if (window && !window->isHidden()) {
                window->Activate();
                break;
            }
            auto* w = new HPrvChatWindow(MakeChatContext(), pcref);
            w->SetServerKey(ServerKey());
            if (m_ownSock) w->SetOwnSock(*m_ownSock);
            m_prvChats.emplace_back(w);
            w->show();
            w->Activate();
            break;
        }
        case H_PRVCHAT_USER_LIST: {
            const auto* list = message.Body<hl::PrivateChatMembers>();
            if (!list) break;
            std::optional<uint16_t> self = list->self;
            // Asked into a room of two by its creator: the other member is the user.
            if (auto inviter = m_inviters.find(pcref); inviter != m_inviters.end()) {
                if (list->members.size() == 2 && !self) {
                    const uint16_t first = list->members[0].id;
                    const uint16_t second = list->members[1].id;
                    if (first == inviter->second && second != 0) self = second;
                    if (second == inviter->second && first != 0) self = first;
                }
                m_inviters.erase(inviter);
            }
            if (self) {
                m_ownSock = *self;
                for (HPrvChatWindow* w : PrvChatWindows()) w->SetOwnSock(*m_ownSock);
            }
            if (!window) {
                // A room taken up again after a reconnect.
                auto it = m_rejoining.find(pcref);
                if (it == m_rejoining.end() || !it->second) break;
                window = it->second.data();
                m_rejoining.erase(it);
                window->SetOnline();
                m_prvChats.emplace_back(window);
            }
            window->AddMembers(*list);
            break;
        }
        case MSG_PRVCHAT_REJOIN_FAILED: {
            auto it = m_rejoining.find(pcref);
            if (it == m_rejoining.end()) break;
            if (HPrvChatWindow* room = it->second.data()) {
                const auto* failed = message.Body<hl::PrivateChatRejoinFailed>();
                const std::string why = failed ? failed->text : std::string();
                // Gone, or a server that lets in only the invited: either way it says no.
                const QString said = why.empty()
                                         ? tr("Not back in the room: the server refused")
                                         : tr("Not back in the room: the server says \"%1\"")
                                               .arg(QString::fromStdString(why));
                room->InsertChatMessage("\n<<<  " + said.toStdString() + "  >>>");
                m_offlineRooms.emplace_back(room);  // kept offline, with what was said
            }
            m_rejoining.erase(it);
            break;
        }
        case H_PRVCHAT_TEXT_RECEIVED:
            if (m_soundOn) m_sounds->Play(appmsg::kSoundChat);
            if (window) {
                kit::Message text = message;
                text.what = chatmsg::kPrvChatText;
                window->MessageReceived(text);
            }
            break;
        case H_PRVCHAT_USER_CHANGED:
            for (HPrvChatWindow* w : PrvChatWindows()) w->MessageReceived(message);
            break;
        case H_PRVCHAT_USER_LEFT:
            if (const auto* left = message.Body<hl::PrivateChatMemberLeft>(); left && window)
                window->RemoveUserItem(left->userId);
            break;
        case H_PRVCHAT_TOPIC_CHANGED:
            if (window) window->MessageReceived(message);
            break;
        case chatmsg::kSendPrvChat:
        case chatmsg::kInviteToPrvChat: {
            // The window's body goes on as it is, under the engine's code.
            kit::Message m = message;
            m.what = message.what == chatmsg::kSendPrvChat ? H_SEND_PRVCHAT : H_PRVCHAT_INVITE;
            m_engine->PostMessage(m);
            break;
        }
        case appmsg::kCreatePrvChat:
            // The main window names the user selected in its list.
            if (const auto* user = message.Body<hl::UserTarget>())
                m_engine->PostMessage(
                    kit::Message::Of(H_PRVCHAT_CREATE, hl::PrivateChatCreate{user->userId}));
            break;
        case chatmsg::kPrvChatClosed: {
            m_engine->PostMessage(kit::Message::Of(H_PRVCHAT_LEAVE, hl::PrivateChatRoom{pcref}));
            const auto* closed = message.Body<chatmsg::PrvChatClosed>();
            const int64_t id = closed ? closed->window : 0;
            std::erase_if(m_prvChats, [id](const QPointer<HPrvChatWindow>& w) {
                return !w || HUserList::WindowId(w.data()) == id;
            });
            break;
        }
        case MSG_PRVCHAT_INVITATION: {
            std::erase_if(m_invitations, [](const QPointer<InvitationWindow>& w) { return !w; });
            const bool again =
                std::any_of(m_invitations.begin(), m_invitations.end(),
                            [pcref](const auto& w) { return w->PrivateChatReference() == pcref; });
            if (again) break;  // the one open answers it
            if (m_invitations.size() >= kMaxInvitations) {
                if (!m_invitationsOverflowed) {
                    m_mainWindow->ShowNotice(
                        tr("More private chat invitations came than are shown at once; "
                           "later ones were left unanswered."));
                }
                m_invitationsOverflowed = true;
                break;
            }
            m_invitationsOverflowed = false;
            const auto* invited = message.Body<hl::PrivateChatInvitation>();
            if (!invited) break;
            m_inviters[pcref] = invited->inviterId;
            auto* invitation = new InvitationWindow(invited->inviterNick, pcref, EngineMessenger());
            m_invitations.emplace_back(invitation);
            invitation->show();
            invitation->raise();
            invitation->activateWindow();  // an answer is wanted: Enter joins
            break;
        }
        default:
            break;
    }
}

std::string HApp::ServerKey() const
{
    return m_address + ":" + std::to_string(m_port);
}

void HApp::RejoinRooms()
{
    if (!m_reconnectAttempt || !IsLoggedIn()) return;
    const std::string server = ServerKey();
    std::vector<QPointer<HPrvChatWindow>> left;
    for (const QPointer<HPrvChatWindow>& room : m_offlineRooms) {
        if (!room) continue;
        if (room->IsOnline() || room->ServerKey() != server ||
            m_rejoining.count(room->PrivateChatReference())) {
            left.push_back(room);
            continue;
        }
        m_rejoining[room->PrivateChatReference()] = room;
        m_engine->PostMessage(kit::Message::Of(
            H_PRVCHAT_JOIN, hl::PrivateChatJoin{room->PrivateChatReference(), true}));
    }
    m_offlineRooms = std::move(left);
}

void HApp::ForwardToEngineIfConnected(kit::Message message)
{
    if (IsLoggedIn()) m_engine->PostMessage(std::move(message));
}

void HApp::Connect(const Bookmark& server, bool reconnect)
{
    // Connecting elsewhere ends the session that was up: the new chat says which one it was.
    QString left;
    if (IsConnected()) {
        const std::string name = ServerName();
        const QString where =
            QStringLiteral("%1:%2").arg(QString::fromStdString(m_address)).arg(m_port);
        left = name.empty() ? where
                            : QStringLiteral("%1 (%2)").arg(QString::fromStdString(name), where);
    }
    NoteConnectRequest(server, reconnect);
    m_mainWindow->Messenger().SendMessage(appmsg::kCloseWindows);
    m_login = server.login;
    m_password = server.password;
    m_address = server.address;
    m_port = server.port;
    m_keepHistory = server.keepHistory;
    LookUpPassword();
    m_engine->PostMessage(
        kit::Message::Of(H_CONNECT, hl::ConnectRequest{m_address, m_port, server.tls, false}));
    m_serverVersion = 0;
    m_historyServer.clear();
    m_engineWasConnected = false;
    m_connection.Connecting(m_address, m_port);
    ConnectionChanged();
    // A try of its own keeps the chat: what was said before and the earlier tries' notices.
    m_chatKept = m_reconnectAttempt;
    if (!m_chatKept) m_mainWindow->ClearChat();
    if (!left.isEmpty()) {
        m_mainWindow->ShowNotice(tr("Disconnected from %1 to connect to %2:%3.")
                                     .arg(left, QString::fromStdString(m_address))
                                     .arg(m_port));
    }
    std::lock_guard lock(m_iconLock);
    if (m_iconSet) m_iconSet->ResetDecoded();
}

void HApp::LookUpPassword()
{
    const int read = ++m_passwordReads;
    m_passwordPending = false;
    m_loginWaits = false;
    if (m_login.empty() || !m_password.empty()) return;
    m_passwordPending = true;
    auto done = [this, read](bool found, const std::string& password) {
        if (read != m_passwordReads) return;  // another connection was asked for since
        m_passwordPending = false;
        if (found) m_password = password;
        if (std::exchange(m_loginWaits, false)) SendLogin();
    };
    m_passwords->Read(m_address, m_port, m_login, std::move(done));
}

void HApp::SendLogin()
{
    if (m_passwordPending) {
        m_loginWaits = true;
        return;
    }
    m_engine->PostMessage(kit::Message::Of(
        H_LOGIN, hl::LoginRequest{m_login, m_password, Nick(), uint16_t(Icon()), false}));
}

void HApp::ShowAlert(const kit::Message& message)
{
    if (AlertToChat(message)) return;
    const kit::Alert& alert = kit::AlertOf(message);
    const AlertWords words = AlertWords::Of(alert);
    const kit::AlertKind kind = alert.kind;
    // Not exec(): a nested loop would run engine events in the middle of this one.
    auto* box = new QMessageBox(kind == kit::AlertKind::Stop      ? QMessageBox::Critical
                                : kind == kit::AlertKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information,
                                words.title.isEmpty() ? QStringLiteral("Kobaltrine") : words.title,
                                words.text, QMessageBox::Ok, m_mainWindow.get());
    if (!words.details.isEmpty()) box->setInformativeText(words.details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (alert.beep) QApplication::beep();
    box->setWindowModality(Qt::ApplicationModal);
    m_lastAlert = box;
    box->show();
}

void HApp::Quit()
{
    if (m_exiting) return;
    m_exiting = true;
    m_mainWindow->SaveFrame();
    // Each window closes as the user would close it, so each keeps its frame. Qt's own quit
    // asks them first and gives up when one refuses (the task window only hides, an
    // unanswered invitation stays): here a refusal is hidden instead.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != m_mainWindow.get()) windows.emplace_back(w);
    for (const QPointer<QWidget>& w : windows) {
        if (!w || !w->isVisible()) continue;
        if (!w->close() && w) w->hide();
    }
    m_mainWindow->hide();
    QuitRequested();
    // The closed windows that delete themselves go as the event loop returns, before the
    // application object does.
    QCoreApplication::exit(0);
}

void HApp::QuitRequested()
{
    if (m_quitting) return;
    m_quitting = true;
    m_taskWindow->QuitRequested();
    m_engine->Close();
    m_engine->Quit();
    m_prefs->StorePrefs();
    m_chatLogs->Sync();
}

std::string HApp::Nick() const
{
    return m_prefs->GetString("nick");
}

void HApp::SetNick(const std::string& nick)
{
    m_prefs->SetData("nick", nick);
    m_prefs->StorePrefs();
}

int32_t HApp::Icon() const
{
    return m_prefs->GetInt32("icon");
}

void HApp::SetIcon(int32_t icon)
{
    m_prefs->SetData("icon", icon);
    m_prefs->StorePrefs();
}

bool HApp::LoadRect(const char* key, kit::Rect* rect) const
{
    return m_prefs->GetData(key, rect);
}

void HApp::SaveRect(const char* key, const kit::Rect& rect)
{
    m_prefs->SetData(key, rect);
    m_prefs->StorePrefs();
}
