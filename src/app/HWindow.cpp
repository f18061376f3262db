#include "app/HWindow.h"

#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HNotifier.h"
#include "app/MainCommands.h"
#include "chat/ChatContext.h"
#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "chat/HCaption.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/HSendMsgWindow.h"
#include "dialogs/HBookmarksWindow.h"
#include "dialogs/HConnectWindow.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/HotlineClient.h"
#include "engine/UserMessages.h"
#include "files/FileMessages.h"
#include "files/TrackerUtils.h"
#include "kit/AlertRequest.h"
#include "kit/FourCC.h"
#include "store/BookmarkFile.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "trackerui/HServersWindow.h"
#include "transferui/HTaskWindow.h"
#include "widgets/AboutBox.h"
#include "widgets/BannerView.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/MLTextControl.h"
#include "widgets/Pictures.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace {

using namespace appmsg;

// "(hh:mm:ss)" of the local time now, for join and leave lines.
std::string ClockNow()
{
    return "(" + ChatUtils::ClockText(time(nullptr)).toStdString() + ")";
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

HWindow::HWindow(HApp& app) : m_app(app)
{
    setWindowTitle(QStringLiteral("Kobaltrine"));
    setMinimumSize(300, 150);
    setAcceptDrops(true);
    // The first start fits today's screens; from then on the frame the window had wins.
    kit::Rect frame;
    if (m_app.Prefs().FirstStart())
        setGeometry(WindowPlacement::FirstFrame(screen()));
    else if (m_app.LoadRect("window_rect", &frame)) {
        setGeometry(int(frame.left), int(frame.top), int(frame.Width()), int(frame.Height()));
        // A frame from a larger screen, or a scale that grew since, would hang off this one.
        WindowPlacement::KeepOnScreen(*this);
    }
    m_singleWindow = m_app.Prefs().GetBool("single_window");

    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildViews();
    InitBookmarks();
    StartWatchingBookmarks();

    m_pulse = new QTimer(this);
    connect(m_pulse, &QTimer::timeout, this, [this] { Pulse(); });
    m_pulse->start(500);
    UpdateCommandStates();
}

HWindow::~HWindow()
{
    // The servers window has no parent; its tracker threads are stopped with it.
    delete m_servers.data();
}

QAction* HWindow::AddAction(MainCommand command, CommandPlace place, const QString& text,
                            const char* picture, const QString& tip)
{
    const uint32_t what = RuleOf(command).what;
    auto* action = new QAction(text, this);
    action->setData(what);
    if (picture) action->setIcon(Pictures::Icon(picture));
    if (!tip.isEmpty()) action->setToolTip(tip);
    const kit::Messenger self = Messenger();
    connect(action, &QAction::triggered, this, [self, what] { self.SendMessage(what); });
    m_actions[{command, place}] = action;
    return action;
}

QAction* HWindow::Action(MainCommand command, CommandPlace place) const
{
    auto it = m_actions.find({command, place});
    return it == m_actions.end() ? nullptr : it->second;
}

void HWindow::BuildActions()
{
    struct Button {
        MainCommand command;
        const char* picture;
        const char* tip;
    };
    // Toolbar buttons (BuildToolBar puts them in order); the tip is their text too.
    const Button buttons[] = {
        {MainCommand::Connect, "BMP:CONNECT", QT_TR_NOOP("Connect")},
        {MainCommand::Disconnect, "BMP:DISCONNECT", QT_TR_NOOP("Disconnect")},
        {MainCommand::SendMessage, "BMP:MESSAGE", QT_TR_NOOP("Send Message")},
        {MainCommand::PrivateChat, "BMP:PRVCHAT", QT_TR_NOOP("Create Private Chat")},
        {MainCommand::News, "BMP:NEWS", QT_TR_NOOP("News")},
        {MainCommand::Files, "BMP:FOLDER", QT_TR_NOOP("Files")},
        {MainCommand::Tasks, "BMP:TRANS", QT_TR_NOOP("Tasks")},
        {MainCommand::Servers, "BMP:TRACKER", QT_TR_NOOP("Servers")},
        {MainCommand::UserInfo, "BMP:INFO", QT_TR_NOOP("Get Info")},
        {MainCommand::Kick, "BMP:KICK", QT_TR_NOOP("Kick User")},
        {MainCommand::Ban, "BMP:BAN", QT_TR_NOOP("Ban User")},
    };
    for (const auto& b : buttons)
        AddAction(b.command, CommandPlace::Toolbar, tr(b.tip), b.picture, tr(b.tip));
}

void HWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(
        AddAction(MainCommand::OpenDownloads, CommandPlace::Menu, tr("&Open Downloads Folder")));
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, [this] { m_app.Quit(); });
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Quits from whichever of the program's windows is in front.
    quit->setShortcutContext(Qt::ApplicationShortcut);

    // Filled once the chat exists (BuildViews).
    menuBar()->addMenu(tr("&Edit"))->setObjectName(QStringLiteral("editmenu"));

    // text: what the item says (a null text is a separator); "…" marks an item that asks for
    // more before it acts.
    struct Item {
        MainCommand command;
        const char* text;
        const char* picture;
        int key;
    };
    const Item commands[] = {
        {MainCommand::Connect, QT_TR_NOOP("&Connect…"), "BMP:CONNECT", Qt::Key_K},
        {MainCommand::Disconnect, QT_TR_NOOP("&Disconnect"), "BMP:DISCONNECT", 0},
        {},
        {MainCommand::SendMessage, QT_TR_NOOP("Send &Message…"), "BMP:MESSAGE", 0},
        {MainCommand::PrivateChat, QT_TR_NOOP("Create &Private Chat"), "BMP:PRVCHAT", 0},
        {MainCommand::UserInfo, QT_TR_NOOP("Get &Info"), "BMP:INFO", Qt::Key_I},
        {},
        {MainCommand::Kick, QT_TR_NOOP("&Kick User…"), "BMP:KICK", 0},
        {MainCommand::Ban, QT_TR_NOOP("&Ban User"), "BMP:BAN", 0},
        {},
        {MainCommand::News, QT_TR_NOOP("&News"), "BMP:NEWS", Qt::Key_N},
        {MainCommand::Files, QT_TR_NOOP("&Files"), "BMP:FOLDER", Qt::Key_F},
        {MainCommand::Tasks, QT_TR_NOOP("&Tasks"), "BMP:TRANS", 0},
        {MainCommand::Servers, QT_TR_NOOP("&Servers…"), "BMP:TRACKER", Qt::Key_T},
        {},
        {MainCommand::Accounts, QT_TR_NOOP("&Accounts…"), nullptr, 0},
        {MainCommand::Broadcast, QT_TR_NOOP("B&roadcast…"), nullptr, 0},
    };
    QMenu* command = menuBar()->addMenu(tr("&Command"));
    for (const auto& c : commands) {
        if (!c.text) {
            command->addSeparator();
            continue;
        }
        QAction* a = AddAction(c.command, CommandPlace::Menu, tr(c.text), c.picture);
        if (c.key) a->setShortcut(QKeySequence(Qt::CTRL | c.key));
        command->addAction(a);
    }
    connect(command, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    command->setToolTipsVisible(true);  // a command the server forbids says why

    m_bookmarksMenu = menuBar()->addMenu(tr("&Bookmarks"));
    m_bookmarksMenu->addAction(
        AddAction(MainCommand::AddBookmark, CommandPlace::Menu, tr("&Add to Bookmarks…")));
    m_bookmarksMenu->addAction(
        AddAction(MainCommand::EditBookmarks, CommandPlace::Menu, tr("&Edit Bookmarks…")));
    m_bookmarksMenu->addAction(
        AddAction(MainCommand::RescanBookmarks, CommandPlace::Menu, tr("&Rescan Bookmarks")));
    m_bookmarksMenu->addSeparator();
    m_fixedBookmarkItems = int(m_bookmarksMenu->actions().size());

    QMenu* settings = menuBar()->addMenu(tr("&Settings"));
    QAction* prefs = AddAction(MainCommand::Preferences, CommandPlace::Menu, tr("&Preferences…"));
    prefs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    settings->addAction(prefs);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About Kobaltrine…"), this, [this] { AboutBox::Open(this); })
        ->setObjectName(QStringLiteral("about"));

    // Command-slash zooms the window.
    auto* zoom = new QAction(this);
    zoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    connect(zoom, &QAction::triggered, this,
            [this] { isMaximized() ? showNormal() : showMaximized(); });
    addAction(zoom);
}

void HWindow::BuildToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    using enum MainCommand;
    const std::optional<MainCommand> order[] = {
        Connect, Disconnect, std::nullopt, SendMessage, PrivateChat,  News, Files,
        Tasks,   Servers,    std::nullopt, UserInfo,    std::nullopt, Kick, Ban};
    for (const std::optional<MainCommand>& command : order) {
        if (!command)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(Action(*command, CommandPlace::Toolbar));
    }
    KeyboardAccess::NameToolBarExtension(*m_toolBar);
}

void HWindow::ShowBanner(const QByteArray& bytes, const QString& url)
{
    if (bytes.isEmpty()) {
        m_banner->Clear();
        return;
    }
    m_banner->Show(bytes, url);
}

void HWindow::BuildViews()
{
    HPrefs& prefs = m_app.Prefs();
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_inner = new QSplitter(Qt::Vertical, m_outer);

    m_chatLog = new ChatLogView(prefs, m_app.Messenger(), m_inner);
    m_chatLog->setObjectName(QStringLiteral("chatview"));
    m_chatLog->setAccessibleName(tr("Public chat"));
    m_chatLog->setReadOnly(true);
    m_chatLog->SetHistorySearch([this](const QString& needle, size_t limit) {
        return m_app.SearchHistory(ChatLog::kPublicChat, needle, m_app.ChatShownSince(), limit);
    });
    if (auto* edit = menuBar()->findChild<QMenu*>(QStringLiteral("editmenu")))
        edit->addAction(m_chatLog->FindAction());

    m_input = new MLTextControl(kChatInput, Messenger(), m_inner);
    m_input->setObjectName(QStringLiteral("textview"));
    m_input->setAccessibleName(tr("Chat message to send"));

    m_userList = new HUserList(Messenger(), m_outer);
    m_userList->setObjectName(QStringLiteral("userlist"));
    m_userList->setAccessibleName(tr("Users"));
    m_userList->SetInvocationMessage(kit::Message(kSendMessage));
    m_userList->SetAccessSource([this] { return m_app.Engine().Access(); });
    m_input->SetNickSource([list = m_userList] { return list->Nicks(); });
    connect(m_userList, &QListWidget::itemSelectionChanged, this,
            [this] { UpdateCommandStates(); });

    m_inner->addWidget(m_chatLog);
    m_inner->addWidget(m_input);
    m_outer->addWidget(m_inner);
    m_outer->addWidget(m_userList);
    m_outer->setStretchFactor(0, 1);
    m_inner->setStretchFactor(0, 1);

    int vbar = prefs.GetInt32("main_vbar_pos");
    int hbar = prefs.GetInt32("main_hbar_pos");
    if (prefs.FirstStart()) {
        // The first frame is large: the chat takes it, the user list and the input keep the
        // room they need.
        vbar = std::max(width() - kFirstUserListWidth, 200);
        hbar = std::max(height() - kFirstInputHeight - 80, 100);
    }
    m_outer->setSizes({vbar, std::max(width() - vbar, 60)});
    m_inner->setSizes({hbar, std::max(height() - hbar - 80, 30)});
    // The banner, when the server sends one, lies across the top above everything else.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new BannerView(central);
    column->addWidget(m_banner);
    column->addWidget(m_outer, 1);
    setCentralWidget(central);
    // The stored defaults were made for a small window: on a first start the chat takes the
    // room, the input a few lines and the user list a column; later the bars stay where the
    // user left them.
    if (prefs.FirstStart()) PlaceSplitsForFirstStart();

    m_connectionLabel = new QLabel(this);
    m_connectionLabel->setObjectName(QStringLiteral("connection"));
    m_caption = new HCaption(this);
    m_caption->setObjectName(QStringLiteral("info"));
    statusBar()->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(m_connectionLabel, 1);
    statusBar()->addPermanentWidget(m_caption);
    m_chatLog->setPlaceholderText(HelpText());
    ApplyChatStyle();
}

void HWindow::PlaceSplitsForFirstStart()
{
    // The splitters are not laid out yet; they keep these proportions when they are.
    const int users = std::max(150, width() / 5);
    m_outer->setSizes({std::max(width() - users, 200), users});
    const int input = m_input->fontMetrics().lineSpacing() * 3 + 16;
    const int room = height() - 110;  // less the menu, tool and status bars
    m_inner->setSizes({std::max(room - input, 100), input});
}

void HWindow::ApplyChatStyle(const kit::Message* style)
{
    const HPrefs& prefs = m_app.Prefs();
    m_textColor = ChatUtils::LookColor(prefs, style, "font_color");
    m_nickColor = ChatUtils::LookColor(prefs, style, "nick_color");
    ChatUtils::ApplyChatLook(*m_chatLog, prefs, style, m_input);
}

void HWindow::MessageReceived(const kit::Message& message)
{
    if (RouteNews(message) || RouteAccounts(message)) return;
    // A command the rights forbid is refused here, however it came (button, menu, double
    // click, Enter), and the reason is told.
    if (ForbiddenCommand(message.what)) return;
    switch (message.what) {
        case H_CHAT_RECEIVED:
            ReceiveChat(message);
            break;
        case H_USER_ADDED:
            if (const auto* list = message.Body<hl::UserList>()) {
                for (const hl::User& user : list->users) {
                    // A change can beat the user list reply (a later server answers the
                    // login's 304 first): a user already listed is updated, never listed twice.
                    if (m_userList->IndexOfUser(user.id) < 0)
                        InsertUser(user);
                    else
                        ChangeUser(user);
                }
            }
            MarkOwnUser();
            break;
        case H_USER_CHANGED:
            if (const auto* changed = message.Body<hl::UserChanged>()) ChangeUser(changed->user);
            MarkOwnUser();
            break;
        case H_USER_REMOVED:
            if (const auto* left = message.Body<hl::UserLeft>()) RemoveUser(left->userId);
            break;
        case MSG_REMOVE_ALL_USERS:
            RemoveAllUsers();
            break;
        case kChatInput:
            SendChat();
            break;
        case kKick:
            ConfirmKick();
            break;
        case kBan:
            SendToSelected(H_BAN_USER);
            break;
        case kUserInfo:
            PostSelectedToApp(message);
            break;
        case kCreatePrvChat:
            if (SelectedUserRefuses(hl::kUserFlagRefusesChat)) break;
            PostSelectedToApp(message);
            break;
        case H_MESSAGE_RECEIVED:
            ReceiveMessage(message);
            break;
        case kSendMessage:
            SendMessageToSelected();
            break;
        case chatmsg::kOpenConversation:
            OpenConversation(message);
            break;
        case chatmsg::kConversationClosed: {
            const auto* closed = message.Body<chatmsg::ConversationClosed>();
            if (!closed) break;
            const int64_t id = closed->window;
            std::erase_if(m_msgChats, [id](const QPointer<HMsgChatWindow>& w) {
                return !w || HUserList::WindowId(w.data()) == id;
            });
            break;
        }
        case kBookmark:
            OpenBookmark(message.GetString("name"));
            break;
        case kRescanBookmarks:
            RescanBookmarks();
            break;
        case kConnectWindow:
            OpenConnectWindow(false, &message);
            break;
        case kAddBookmark:
            OpenConnectWindow(true, &message);
            break;
        case kEditBookmarks:
            OpenBookmarksWindow();
            break;
        case kTracker:
            OpenServersWindow();
            break;
        case kDisconnect:
            Messenger().SendMessage(kCloseWindows);
            m_app.Messenger().SendMessage(kDisconnect);
            break;
        case kCloseWindows:
            // A conversation is with a user id of the old connection; on a new server that id may
            // be someone else, so it waits offline (what was written stays) until its user is
            // seen again. File and news windows close; they show the old server.
            CloseFileWindows();
            CloseNewsWindows();
            SetConversationsOffline(tr("Disconnected"));
            break;
        case kOpenDownloads:
            OpenDownloadsFolder();
            break;
        case kFiles:
            OpenFileWindow();
            break;
        case filemsg::kFileWindowClosed:
            // The window is on its way out; the guarded pointers let go of it themselves.
            break;
        case kTasks:
            ShowTasks();
            break;
        case kStyleChanged:
            ApplyChatStyle(&message);
            break;
        case kPreferences:
            m_app.OpenPreferences();
            break;
        default:
            break;
    }
}

void HWindow::ReceiveChat(const kit::Message& message)
{
    const auto* chat = message.Body<hl::ChatReceived>();
    if (!chat) return;
    const std::string& text = chat->text;
    if (chat->emote) {
        std::string nick = chat->senderNick.value_or(std::string());
        uint32_t icon = 0;
        if (nick.empty()) FindUser(chat->senderId.value_or(0), &icon, &nick);
        const int own = m_userList->OwnRow();
        const bool mine =
            chat->senderId && own >= 0 && m_userList->UserItemAt(own)->Sock() == *chat->senderId;
        InsertChatMessage(TextUtils::ActionLine(nick, text, "\n"), !mine);
        return;
    }
    for (const std::string& line : ChatLogView::SplitChatLines(text))
        InsertChatMessage(line, !SaidByMe(line));
}

bool HWindow::SaidByMe(const std::string& line) const
{
    const size_t colon = line.find(":  ");
    if (colon == std::string::npos) return false;
    const QString speaker = QString::fromStdString(line.substr(0, colon)).trimmed();
    if (speaker.isEmpty()) return false;
    if (speaker == QString::fromStdString(m_app.Nick())) return true;
    const int own = m_userList->OwnRow();
    return own >= 0 && speaker == m_userList->UserItemAt(own)->Nick();
}

void HWindow::InsertChatMessage(const std::string& line, bool nickAlerts)
{
    m_caption->SetTime(time(nullptr));
    const std::string nick = m_app.Prefs().GetString("nick");
    if (nickAlerts && !nick.empty() && line.size() > 14 &&
        Lower(line.substr(14)).find(Lower(nick)) != std::string::npos) {
        m_app.Messenger().SendMessage(kSoundNick);
        m_app.Notifier().NickNamed(line, this);
    }

    m_app.KeepChat(ChatLog::kPublicChat, line);
    m_chatLog->InsertChatLine(line, ChatUtils::ToQColor(m_nickColor),
                              ChatUtils::ToQColor(m_textColor),
                              m_app.Prefs().GetBool("timestamp") ? ChatUtils::StampText() : "");
}

void HWindow::ClearChat()
{
    m_chatLog->Clear();
}

void HWindow::ShowLoginLine(const QString& said)
{
    InsertChatMessage("\n<<<  " + said.toStdString() + " " + ClockNow() + "   >>>", false);
}

void HWindow::InsertUser(const hl::User& user)
{
    m_userList->AddUserItem(new HUserItem(
        m_app.Prefs(), [this](int n) { return m_app.GetIcon(n); }, user.id, user.icon, user.flags,
        user.nick, m_app.IconSetIsDataFile()));
    ReviveConversation(user.id);
}

void HWindow::ChangeUser(const hl::User& user)
{
    const int index = m_userList->IndexOfUser(user.id);
    if (index >= 0) {
        m_userList->UserItemAt(index)->ChangeUser(user.id, user.icon, user.flags, user.nick);
        return;
    }
    if (m_app.Prefs().GetBool("showlogin"))
        ShowLoginLine(tr("%1 has joined.").arg(QString::fromStdString(user.nick)));
    m_app.Messenger().SendMessage(kSoundUserLogin);
    InsertUser(user);
}

void HWindow::RemoveUser(uint16_t sock)
{
    const int index = m_userList->IndexOfUser(sock);
    if (index < 0) return;
    const bool wasSelected = m_userList->item(index)->isSelected();
    std::unique_ptr<HUserItem> item(m_userList->DeleteItem(index));
    KeepSelectionAfterRemoval(index, wasSelected, sock);
    // The item holds the nick in UTF-8 already.
    const std::string nick = item->Nick().toStdString();
    if (m_app.Prefs().GetBool("showlogin"))
        ShowLoginLine(tr("%1 has left.").arg(QString::fromStdString(nick)));
    m_app.Messenger().SendMessage(kSoundUserLogout);
    // A message being written to them keeps its text and says why it cannot go.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* send = qobject_cast<HSendMsgWindow*>(w); send && send->Sock() == sock)
            send->RecipientGone(tr("%1 has left").arg(QString::fromStdString(nick)));
    if (HMsgChatWindow* chat = FindMsgChat(sock)) {
        kit::Message logout(chatmsg::kUserLoggedOut);
        logout.AddString("nick", nick);
        chat->Messenger().SendMessage(logout);
    }
}

void HWindow::MarkOwnUser()
{
    if (m_userList->OwnRow() >= 0) return;
    const QString nick = QString::fromStdString(m_app.Nick());
    const int32_t icon = m_app.Icon();
    uint32_t own = 0;
    for (int i = 0; i < m_userList->CountItems(); ++i) {
        const HUserItem* item = m_userList->UserItemAt(i);
        if (item && item->Nick() == nick && int32_t(item->IconNumber()) == icon)
            own = std::max<uint32_t>(own, item->Sock());
    }
    if (own != 0) m_userList->MarkOwnUser(own);
}

void HWindow::RemoveAllUsers()
{
    m_userList->RemoveAll();
}

bool HWindow::FindUser(uint32_t sock, uint32_t* icon, std::string* nick) const
{
    const int index = m_userList->IndexOfUser(sock);
    if (index < 0) return false;
    const HUserItem* item = m_userList->UserItemAt(index);
    *icon = item->IconNumber();
    *nick = item->Nick().toStdString();
    return true;
}

HMsgChatWindow* HWindow::FindMsgChat(uint32_t sock) const
{
    // An offline conversation is with whoever had that id before; it does not count.
    for (auto it = m_msgChats.rbegin(); it != m_msgChats.rend(); ++it)
        if (*it && (*it)->Sock() == sock && (*it)->IsOnline()) return it->data();
    return nullptr;
}

HMsgChatWindow* HWindow::MakeMessageChat(uint32_t sock, uint32_t icon, const std::string& nick,
                                         const std::string& text)
{
    auto* window =
        new HMsgChatWindow(m_app.MakeChatContext(), QString::fromStdString(nick), sock, icon);
    m_msgChats.emplace_back(window);
    if (!text.empty()) window->InsertChatMessage(text, false);
    window->show();
    return window;
}

void HWindow::ReceiveMessage(const kit::Message& message)
{
    const auto* said = message.Body<hl::PrivateMessage>();
    if (!said) return;
    const uint32_t sock = said->senderId;
    if (HMsgChatWindow* chat = FindMsgChat(sock)) {
        chat->MessageReceived(message);
        return;
    }
    if (m_app.Prefs().GetBool("msgchat")) {
        // The nick for a sender the list does not hold (yet), so the text is not lost.
        Messenger().SendMessage(kit::Message::Of(
            chatmsg::kOpenConversation,
            chatmsg::OpenConversation{uint16_t(sock), said->text, said->senderNick, true}));
        m_app.Messenger().SendMessage(chatmsg::kSoundMessage);
        return;
    }
    std::erase_if(m_msgWindows, [](const QPointer<HMsgWindow>& w) { return !w; });
    if (m_msgWindows.size() >= kMaxMessageWindows) {
        ShowUnopenedMessage(said->senderNick, said->text);
        return;
    }
    auto* window = new HMsgWindow(m_app.MakeChatContext(), said->senderNick, sock,
                                  m_userList->FindUserIcon(sock), said->text);
    m_msgWindows.emplace_back(window);
    window->SetTime();
    window->show();
}

void HWindow::ShowUnopenedMessage(const std::string& nick, const std::string& text)
{
    std::string shown = text;
    for (char& c : shown)
        if (c == '\n' || c == '\r') c = ' ';
    ShowNotice(tr("Private message from %1: %2")
                   .arg(QString::fromStdString(nick), QString::fromStdString(shown)));
}

void HWindow::SendMessageToSelected()
{
    HUserItem* user = m_userList->SelectedUser();
    if (!user || !m_app.IsLoggedIn()) return;
    if (SelectedUserRefuses(hl::kUserFlagRefusesMessages)) return;
    if (m_app.Prefs().GetBool("msgchat")) {
        if (HMsgChatWindow* chat = FindMsgChat(user->Sock())) {
            chat->showNormal();
            chat->raise();
            chat->activateWindow();
            return;
        }
        Messenger().SendMessage(kit::Message::Of(
            chatmsg::kOpenConversation, chatmsg::OpenConversation{user->Sock(), {}, {}, false}));
        return;
    }
    (new HSendMsgWindow(m_app.MakeChatContext(), tr("Send message to %1").arg(user->Nick()),
                        user->Sock()))
        ->show();
}

void HWindow::OpenConversation(const kit::Message& message)
{
    const auto* open = message.Body<chatmsg::OpenConversation>();
    if (!open) return;
    const uint32_t sock = open->userId;
    if (HMsgChatWindow* chat = FindMsgChat(sock)) {
        chat->MessageReceived(message);
        chat->showNormal();
        chat->raise();
        chat->activateWindow();
        return;
    }
    uint32_t icon = 0;
    std::string nick;
    if (!FindUser(sock, &icon, &nick)) {
        if (open->nick.empty()) return;
        nick = open->nick;
    }
    if (open->incoming) {
        std::erase_if(m_msgChats, [](const QPointer<HMsgChatWindow>& w) { return !w; });
        if (m_msgChats.size() >= kMaxConversationsForMessages) {
            ShowUnopenedMessage(nick, open->text);
            return;
        }
    }
    MakeMessageChat(sock, icon, nick, open->text);
}

void HWindow::SendChat()
{
    QString typed = m_input->toPlainText();
    if (typed.isEmpty() || !m_app.IsLoggedIn()) return;
    const bool emote = ChatUtils::TakeEmote(typed);
    const std::string text = typed.toStdString();
    if (text.empty()) return;
    m_app.Messenger().SendMessage(kit::Message::Of(kChatInput, appmsg::ChatInput{text, emote}));
    m_input->clear();
}

void HWindow::SendToSelected(uint32_t engineCode)
{
    HUserItem* user = m_userList->SelectedUser();
    if (!user || !m_app.IsLoggedIn()) return;
    m_app.EngineMessenger().SendMessage(kit::Message::Of(engineCode, hl::UserTarget{user->Sock()}));
}

void HWindow::PostSelectedToApp(const kit::Message& message)
{
    HUserItem* user = m_userList->SelectedUser();
    if (!user || !m_app.IsLoggedIn()) return;
    m_app.Messenger().SendMessage(kit::Message::Of(message.what, hl::UserTarget{user->Sock()}));
}

void HWindow::InitBookmarks()
{
    const kit::Messenger self = Messenger();
    for (const std::string& name : BookmarkFile::List(m_app.BookmarkDir())) {
        QString label = QString::fromStdString(name);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a name's "&" is no mnemonic
        QAction* item = m_bookmarksMenu->addAction(Pictures::Icon("BMP:CONNECT"), label);
        connect(item, &QAction::triggered, this, [self, name] {
            kit::Message m(kBookmark);
            m.AddString("name", name);
            self.SendMessage(m);
        });
    }
}

void HWindow::RescanBookmarks()
{
    const QList<QAction*> items = m_bookmarksMenu->actions();
    for (int i = m_fixedBookmarkItems; i < items.size(); ++i) {
        m_bookmarksMenu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    InitBookmarks();
    if (m_bookmarksWindow) m_bookmarksWindow->Refresh();
}

void HWindow::StartWatchingBookmarks()
{
    // The folder may not exist before the first save, nor its parents: the nearest folder that
    // exists is watched until the next one down appears, and the bookmark folder once it does.
    m_watcher = new QFileSystemWatcher(this);
    auto watch = [this] {
        std::error_code ec;
        for (std::filesystem::path p = m_app.BookmarkDir(); !p.empty(); p = p.parent_path()) {
            if (std::filesystem::is_directory(p, ec)) {
                const QString folder = QString::fromStdString(p.string());
                if (!m_watcher->directories().contains(folder)) m_watcher->addPath(folder);
                break;
            }
            if (p == p.parent_path()) break;
        }
    };
    watch();
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this, watch] {
        watch();
        RescanBookmarks();
    });
}

void HWindow::OpenBookmarksWindow()
{
    if (m_bookmarksWindow) {
        m_bookmarksWindow->Refresh();
        m_bookmarksWindow->raise();
        m_bookmarksWindow->activateWindow();
        return;
    }
    m_bookmarksWindow = new HBookmarksWindow(Messenger(), m_app.BookmarkDir(), this,
                                             &m_app.Passwords(), m_app.Messenger());
    m_bookmarksWindow->show();
}

void HWindow::OpenBookmark(const std::string& name)
{
    if (!BookmarkFile::CheckName(name).empty()) return;
    ConnectFromFile(m_app.BookmarkDir() / name, true);
}

void HWindow::ConnectFromFile(const std::filesystem::path& file, bool alertIfBad)
{
    Bookmark b;
    switch (BookmarkFile::Load(file, &b)) {
        case BookmarkFile::LoadStatus::CannotOpen:
            return;
        case BookmarkFile::LoadStatus::Bad:
            if (alertIfBad)
                m_app.Messenger().SendMessage(kit::MakeAlertRequest(
                    tr("Error").toStdString(), tr("Bad bookmark file...").toStdString(),
                    kit::AlertKind::Stop));
            return;
        case BookmarkFile::LoadStatus::BadPort:
            if (alertIfBad)
                m_app.Messenger().SendMessage(kit::MakeAlertRequest(
                    tr("Error").toStdString(),
                    tr("Bad bookmark file %1: The port must be a number from 1 to 65535.")
                        .arg(QString::fromStdString(file.filename().string()))
                        .toStdString(),
                    kit::AlertKind::Stop));
            return;
        case BookmarkFile::LoadStatus::Ok:
            break;
    }
    m_app.Messenger().SendMessage(kit::Message::Of(kConnectRequest, b));
}

void HWindow::OpenConnectWindow(bool saveMode, const kit::Message* filled)
{
    auto* window = new HConnectWindow(m_app.Messenger(), saveMode, m_app.BookmarkDir(), this,
                                      &m_app.Passwords());
    if (filled && filled->HasField("address")) {
        // A server picked elsewhere (the servers window): its address, nothing of the current one.
        window->SetName(filled->GetString("name"));
        window->SetAddress(filled->GetString("address"));
        window->SetPort(std::to_string(uint16_t(filled->GetInt16("port"))));
    } else if (saveMode && m_app.IsConnected()) {
        window->SetName(m_app.ServerName());
        window->SetAddress(m_app.Address());
        window->SetPort(std::to_string(m_app.Port()));
        window->SetLogin(m_app.Login());
        window->SetPassword(m_app.Password());
    }
    window->show();
}

void HWindow::ReturnToConnectWindow(const kit::Message& request, std::string_view focus)
{
    for (HConnectWindow* open : findChildren<HConnectWindow*>()) {
        if (open->isVisible() && !open->IsSaveMode()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    auto* window = new HConnectWindow(m_app.Messenger(), false, m_app.BookmarkDir(), this);
    window->Fill(request);
    window->show();
    window->raise();
    window->activateWindow();
    window->FocusField(focus);
}

void HWindow::OpenDownloadsFolder()
{
    TrackerUtils::OpenFolder(QString::fromStdString(m_app.Prefs().GetString("download_path")));
}

void HWindow::UpdateCommandStates()
{
    const bool loggedIn = m_app.IsLoggedIn();
    const bool selected = m_userList && m_userList->SelectedUser() != nullptr;
    for (const MainCommandRule& rule : MainCommandRules()) {
        bool on = true;
        switch (rule.needs) {
            case CommandNeeds::Nothing:
                break;
            case CommandNeeds::Connection:
                // A login that is not answered may be given up.
                on = m_app.IsConnected();
                break;
            case CommandNeeds::Login:
                on = loggedIn;
                break;
            case CommandNeeds::SelectedUser:
                on = loggedIn && selected;
                break;
        }
        for (const CommandPlace place : {CommandPlace::Menu, CommandPlace::Toolbar})
            if (QAction* a = Action(rule.command, place)) a->setEnabled(on);
    }
    ApplyAccessRights();
}

void HWindow::Pulse()
{
    m_caption->Pulse(m_userList->CountItems());
    UpdateCommandStates();
}

void HWindow::SaveFrame()
{
    HPrefs& prefs = m_app.Prefs();
    const QList<int> outer = m_outer->sizes();
    const QList<int> inner = m_inner->sizes();
    if (!outer.isEmpty()) prefs.SetData("main_vbar_pos", int32_t(outer[0]));
    if (!inner.isEmpty()) prefs.SetData("main_hbar_pos", int32_t(inner[0]));
    const QRect g = geometry();
    m_app.SaveRect("window_rect", {float(g.left()), float(g.top()), float(g.left() + g.width()),
                                   float(g.top() + g.height())});
}

void HWindow::closeEvent(QCloseEvent* event)
{
    // The main window closing is the program ending, however it was closed.
    SaveFrame();
    event->accept();
    m_app.Quit();
}

void HWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls() || mime->hasFormat(QString::fromLatin1(HUserList::kMessageMimeType)))
        event->acceptProposedAction();
}

void HWindow::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    kit::Message dropped;
    if (HUserList::MessageFromMime(mime, &dropped)) {
        std::string address;
        int16_t port;
        if (dropped.FindString("address", &address) && dropped.FindInt16("port", &port)) {
            m_app.Messenger().SendMessage(
                kit::Message::Of(kConnectRequest, Bookmark{address, "", "", uint16_t(port)}));
            event->acceptProposedAction();
        }
        return;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            ConnectFromFile(url.toLocalFile().toStdString(), false);
        } else if (auto b = BookmarkFile::ParseUrl(url.toString().toStdString())) {
            m_app.Messenger().SendMessage(kit::Message::Of(kConnectRequest, *b));
        }
        event->acceptProposedAction();
        break;
    }
}
