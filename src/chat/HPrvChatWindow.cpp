#include "chat/HPrvChatWindow.h"

#include "chat/ChatLogView.h"
#include "chat/ChatMessages.h"
#include "chat/ChatUtils.h"
#include "chat/HPrvChatCaption.h"
#include "chat/HPrvChatList.h"
#include "chat/HSendMsgWindow.h"
#include "engine/HLMessages.h"
#include "engine/UserMessages.h"
#include "files/HDialog.h"
#include "store/ChatLog.h"
#include "store/HPrefs.h"
#include "widgets/AccessGate.h"
#include "widgets/HUserItem.h"
#include "widgets/KeyboardAccess.h"
#include "widgets/MLTextControl.h"
#include "widgets/Pictures.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

HPrvChatWindow::HPrvChatWindow(const ChatContext& context, uint32_t pcref, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_pcref(pcref)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Private Chat"));
    setMinimumSize(kMinWidth, kMinHeight);
    m_context.PlaceFrame("prvchat_window_rect", *this, QSize(700, 450));

    BuildToolBar();
    BuildViews();
    ChatUtils::AddZoomShortcut(*this);
    // Escape only while nothing is typed: it must not throw a line away.
    WindowKeys::AddCloseKeys(*this, [this] { return m_input->toPlainText().isEmpty(); });

    m_pulse = new QTimer(this);
    connect(m_pulse, &QTimer::timeout, this, [this] { Pulse(); });
    m_pulse->start(500);
    UpdateButtons();
}

HPrvChatWindow::~HPrvChatWindow() = default;

void HPrvChatWindow::BuildToolBar()
{
    m_toolBar = addToolBar(tr("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(24, 24));
    const kit::Messenger self = Messenger();
    auto add = [&](const char* name, const char* picture, uint32_t what, const QString& tip) {
        QAction* a = m_toolBar->addAction(Pictures::Icon(picture), tip);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, [self, what] { self.SendMessage(what); });
        return a;
    };
    m_msgButton = add("msgbtn", "BMP:MESSAGE", chatmsg::kMessageMember, tr("Send Message"));
    m_infoButton = add("infobtn", "BMP:INFO", chatmsg::kMemberInfo, tr("Get Info"));
    m_topicButton = add("topicbtn", "BMP:TOPIC", chatmsg::kChangeTopic, tr("Change Topic"));
    KeyboardAccess::ReachToolBar(*m_toolBar);
}

QAction* HPrvChatWindow::Button(uint32_t what) const
{
    switch (what) {
        case chatmsg::kMessageMember:
            return m_msgButton;
        case chatmsg::kMemberInfo:
            return m_infoButton;
        case chatmsg::kChangeTopic:
            return m_topicButton;
        default:
            return nullptr;
    }
}

void HPrvChatWindow::BuildViews()
{
    HPrefs& prefs = m_context.prefs;
    m_outer = new QSplitter(Qt::Horizontal, this);
    m_outer->setHandleWidth(kBarThickness);
    m_outer->setChildrenCollapsible(false);
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_inner->setHandleWidth(kBarThickness);
    m_inner->setChildrenCollapsible(false);

    m_log = new ChatLogView(prefs, m_context.application, m_inner);
    m_log->setObjectName(QStringLiteral("chatview"));
    m_log->setAccessibleName(tr("Private chat"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QTextEdit::WidgetWidth);
    m_log->SetPrivateChatReference(m_pcref);
    if (m_context.searchHistory) {
        m_log->SetHistorySearch(
            [search = m_context.searchHistory, room = ChatLog::RoomConversation(m_pcref),
             since = ChatContext::HistoryTime()](const QString& needle, size_t limit) {
                return search(room, needle, since, limit);
            });
    }

    m_input = new MLTextControl(chatmsg::kPrvChatInput, Messenger(), m_inner);
    m_input->setObjectName(QStringLiteral("textview"));
    m_input->setAccessibleName(tr("Chat message to send"));
    // A line of text is enough, so a stored bar position is kept as it was.
    m_input->setMinimumHeight(24);

    m_members = new HPrvChatList(Messenger(), m_context.application, m_pcref, m_outer);
    m_members->setObjectName(QStringLiteral("userlist"));
    m_members->setAccessibleName(tr("Members"));
    m_members->SetInvocationMessage(kit::Message(chatmsg::kMessageMember));
    m_members->SetAccessSource(m_context.access);
    m_input->SetNickSource([list = m_members] { return list->Nicks(); });
    connect(m_members, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    m_inner->addWidget(m_log);
    m_inner->addWidget(m_input);
    m_outer->addWidget(m_inner);
    m_outer->addWidget(m_members);
    // The log and the left side take what a resize gives or takes.
    m_outer->setStretchFactor(0, 1);
    m_outer->setStretchFactor(1, 0);
    m_inner->setStretchFactor(0, 1);
    m_inner->setStretchFactor(1, 0);
    setCentralWidget(m_outer);

    m_caption = new HPrvChatCaption(m_members, this);
    m_caption->setObjectName(QStringLiteral("info"));
    statusBar()->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(m_caption, 1);

    m_textColor = prefs.GetColor("font_color");
    m_nickColor = prefs.GetColor("nick_color");
    ApplyLook();
}

void HPrvChatWindow::PlaceBars()
{
    const int vbar = std::max(m_context.prefs.GetInt32("prvchat_vbar_pos"), 1);
    const int hbar = std::max(m_context.prefs.GetInt32("prvchat_hbar_pos"), 1);
    m_outer->setSizes({vbar, std::max(m_outer->width() - vbar - kBarThickness, 1)});
    m_inner->setSizes({hbar, std::max(m_inner->height() - hbar - kBarThickness, 1)});
    m_barsPlaced = true;
}

void HPrvChatWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_barsPlaced) PlaceBars();
}

void HPrvChatWindow::ApplyLook()
{
    ChatUtils::ApplyChatLook(*m_log, m_context.prefs, nullptr, m_input);
}

void HPrvChatWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case chatmsg::kPrvChatText:
            ShowText(message);
            break;
        case H_PRVCHAT_USER_CHANGED:
            if (const auto* changed = message.Body<hl::PrivateChatMemberChanged>();
                changed && changed->room == m_pcref) {
                const hl::User& member = changed->member;
                ChangeUserItem(member.id, member.icon, member.flags, member.nick, true);
            }
            break;
        case H_PRVCHAT_TOPIC_CHANGED:
            if (const auto* topic = message.Body<hl::PrivateChatTopic>();
                topic && topic->room == m_pcref)
                ShowTopic(topic->topic);
            break;
        case H_USER_CHANGED:
            if (const auto* changed = message.Body<hl::UserChanged>()) {
                const hl::User& user = changed->user;
                ChangeUserItem(user.id, user.icon, user.flags, user.nick, false);
            }
            break;
        case chatmsg::kStyleChanged:
            m_textColor = ChatUtils::LookColor(m_context.prefs, &message, "font_color");
            m_nickColor = ChatUtils::LookColor(m_context.prefs, &message, "nick_color");
            ChatUtils::ApplyChatLook(*m_log, m_context.prefs, &message, m_input);
            break;
        case chatmsg::kPrvChatInput:
            Send();
            break;
        case chatmsg::kMessageMember:
            MessageMember();
            break;
        case chatmsg::kMemberInfo:
            MemberInfo();
            break;
        case chatmsg::kChangeTopic:
            ChangeTopic();
            break;
        case chatmsg::kUpdateToolbarButton:
            UpdateButtons();
            break;
        default:
            break;
    }
}

void HPrvChatWindow::ShowText(const kit::Message& message)
{
    const auto* chat = message.Body<hl::ChatReceived>();
    if (!chat) return;
    for (const std::string& line : ChatLogView::SplitChatLines(chat->text)) InsertChatMessage(line);
}

void HPrvChatWindow::InsertChatMessage(const std::string& line)
{
    m_caption->SetTime(time(nullptr));
    if (m_context.keep) m_context.keep(ChatLog::RoomConversation(m_pcref), line);
    m_log->InsertChatLine(line, ChatUtils::ToQColor(m_nickColor), ChatUtils::ToQColor(m_textColor),
                          m_context.prefs.GetBool("timestamp") ? ChatUtils::StampText() : "");
}

void HPrvChatWindow::ShowTopic(const std::string& topic)
{
    m_topic = QString::fromStdString(topic);
    m_caption->SetTopic(m_topic);
    UpdateTitle();
}

bool HPrvChatWindow::IsOwnRow(const HUserItem& member) const
{
    // Without the id, the nick the user chose is the best guess.
    if (m_ownSock) return member.Sock() == *m_ownSock;
    return member.Nick() == QString::fromStdString(m_context.prefs.GetString("nick"));
}

void HPrvChatWindow::SetOwnSock(uint16_t sock)
{
    m_ownSock = sock;
    UpdateTitle();
}

void HPrvChatWindow::UpdateTitle()
{
    if (!m_topic.isEmpty()) {
        setWindowTitle(tr("Private Chat:%1").arg(m_topic));
        return;
    }
    QStringList others;
    for (int i = 0; i < m_members->CountItems(); ++i) {
        const HUserItem* member = m_members->UserItemAt(i);
        if (!IsOwnRow(*member) && !member->Nick().isEmpty()) others << member->Nick();
    }
    setWindowTitle(others.isEmpty()
                       ? tr("Private Chat")
                       : tr("Private Chat with %1").arg(others.join(QStringLiteral(", "))));
}

void HPrvChatWindow::AddUserItem(uint16_t sock, uint16_t icon, uint16_t color,
                                 const std::string& nick)
{
    // A server that leaves out the creator's nick: the user's own row still has a name.
    std::string shown = nick;
    if (shown.empty() && m_ownSock && sock == *m_ownSock) shown = m_context.prefs.GetString("nick");
    m_members->AddUserItem(new HUserItem(m_context.prefs, m_context.icons, sock, icon, color, shown,
                                         m_context.iconSetIsDataFile));
    UpdateTitle();
}

void HPrvChatWindow::AddMembers(const hl::PrivateChatMembers& list)
{
    for (const hl::User& member : list.members)
        AddUserItem(member.id, member.icon, member.flags, member.nick);
    if (list.topic) ShowTopic(*list.topic);
}

void HPrvChatWindow::ChangeUserItem(uint16_t sock, uint16_t icon, uint16_t color,
                                    const std::string& nick, bool add)
{
    const int index = m_members->IndexOfUser(sock);
    if (index >= 0) {
        m_members->UserItemAt(index)->ChangeUser(sock, icon, color, nick);
        UpdateTitle();
        return;
    }
    if (!add) return;
    AddUserItem(sock, icon, color, nick);
    m_context.application.SendMessage(chatmsg::kSoundUserLogin);
}

void HPrvChatWindow::RemoveUserItem(uint32_t sock)
{
    const int index = m_members->IndexOfUser(sock);
    if (index < 0) return;
    delete m_members->DeleteItem(index);
    UpdateTitle();
    m_context.application.SendMessage(chatmsg::kSoundUserLogout);
}

void HPrvChatWindow::SetOffline(const QString& why)
{
    if (!m_online) return;
    m_online = false;
    // The room went with its connection: a leave request would reach the next server.
    m_leaveOnClose = false;
    m_input->setReadOnly(true);
    m_input->setPlaceholderText(tr("%1: nothing can be sent.").arg(why));
    m_topicButton->setEnabled(false);
    UpdateButtons();
    InsertChatMessage("\n<<<  " + why.toStdString() + "  >>>");
}

void HPrvChatWindow::SetOnline()
{
    if (m_online) return;
    m_online = true;
    m_leaveOnClose = true;
    m_input->setReadOnly(false);
    m_input->setPlaceholderText({});
    m_topicButton->setEnabled(true);
    // Ids are the new connection's: the member list that follows fills the room again.
    while (m_members->CountItems() > 0) delete m_members->DeleteItem(0);
    m_ownSock.reset();
    UpdateButtons();
    InsertChatMessage("\n<<<  " + tr("Back in the room").toStdString() + "  >>>");
}

void HPrvChatWindow::Activate()
{
    raise();
    activateWindow();
    m_input->setFocus(Qt::OtherFocusReason);
}

void HPrvChatWindow::Send()
{
    if (!m_online) return;  // the typed text stays
    std::string text = m_input->toPlainText().toStdString();
    if (text.empty()) return;
    m_context.application.SendMessage(
        kit::Message::Of(chatmsg::kSendPrvChat, hl::PrivateChatSend{m_pcref, std::move(text)}));
    // Not echoed here: the server sends the line back to every member.
    m_input->clear();
}

void HPrvChatWindow::MessageMember()
{
    const HUserItem* member = m_members->SelectedUser();
    if (!member) return;
    if (m_context.prefs.GetBool("msgchat")) {
        m_context.application.SendMessage(kit::Message::Of(
            chatmsg::kOpenConversation, chatmsg::OpenConversation{member->Sock(), {}, {}, false}));
        return;
    }
    auto* window =
        new HSendMsgWindow(m_context, tr("Send message to %1").arg(member->Nick()), member->Sock());
    window->show();
}

void HPrvChatWindow::MemberInfo()
{
    const HUserItem* member = m_members->SelectedUser();
    if (!member) return;
    m_context.engine.SendMessage(
        kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{member->Sock()}));
}

void HPrvChatWindow::ChangeTopic()
{
    const uint32_t room = m_pcref;
    const auto request = [room](const std::string& typed) {
        return kit::Message::Of(H_PRVCHAT_SET_TOPIC, hl::PrivateChatTopic{room, typed});
    };
    auto* dialog = new HDialog(m_context.prefs, tr("Change Topic"), request, tr("New topic:"),
                               tr("OK"), m_context.engine, QSize(200, 70), this);
    dialog->show();
}

void HPrvChatWindow::UpdateButtons()
{
    const bool selected = m_online && m_members->SelectedUser() != nullptr;
    m_msgButton->setEnabled(selected);
    m_infoButton->setEnabled(selected);
    const std::optional<AccessBits> access = m_members->Access();
    AccessGate::Apply(*m_msgButton, access, AccessBits::SendMessage);
    AccessGate::Apply(*m_infoButton, access, AccessBits::GetClientInfo);
}

void HPrvChatWindow::Pulse()
{
    m_caption->Pulse();
    UpdateButtons();
}

void HPrvChatWindow::closeEvent(QCloseEvent* event)
{
    // A window that was never shown has no bar positions of its own to keep.
    if (m_barsPlaced) {
        HPrefs& prefs = m_context.prefs;
        prefs.SetData("prvchat_vbar_pos", int32_t(m_outer->sizes().value(0)));
        prefs.SetData("prvchat_hbar_pos", int32_t(m_inner->sizes().value(0)));
        m_context.SaveFrame("prvchat_window_rect", *this);
    }

    if (m_leaveOnClose) {
        m_context.application.SendMessage(kit::Message::Of(
            chatmsg::kPrvChatClosed, chatmsg::PrvChatClosed{HUserList::WindowId(this), m_pcref}));
    }
    event->accept();
}

void HPrvChatWindow::CloseWithoutLeaving()
{
    m_leaveOnClose = false;
    close();
}
