#include "cli/CliCommands.h"

#include "cli/CliArguments.h"
#include "cli/CliInputReader.h"
#include "cli/CliInterrupt.h"
#include "cli/CliPath.h"
#include "cli/CliPrinter.h"
#include "cli/CliSettings.h"
#include "cli/CliText.h"
#include "engine/AccountMessages.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "engine/PrivateChatMessages.h"
#include "engine/ReconnectSchedule.h"
#include "engine/UserMessages.h"
#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <filesystem>
#include <optional>

#include <unistd.h>
#include <ostream>

using Command = CliOptions::Command;
using CliTable::Exit;

CliCommands::CliCommands(const CliOptions& options, std::ostream& out, std::ostream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

void CliCommands::Complain(const std::string& text)
{
    m_err << CliArguments::kProgramName << ": " << CliText::ForTerminal(text) << '\n';
    m_err.flush();
}

void CliCommands::Note(const std::string& text)
{
    if (!m_options.quiet) Complain(text);
}

void CliCommands::Step(const std::string& text)
{
    if (!m_options.verbose) return;
    m_err << CliArguments::kProgramName << ": * " << CliText::ForTerminal(text) << '\n';
    m_err.flush();
}

void CliCommands::Watch(CliSession& session)
{
    if (m_options.verbose) session.SetStepLogger([this](const std::string& text) { Step(text); });
}

int CliCommands::Report(CliSession::Status status, const CliSession& session)
{
    if (status == CliSession::Status::Ok) return 0;
    // Run says it once the connection is closed.
    if (status == CliSession::Status::Interrupted) return CliInterrupt::ExitStatus();
    Complain(session.Failure());
    return int(session.FailureExit());
}

int CliCommands::Run()
{
    CliSettings settings;
    if (!settings.IsValid()) {
        Complain(settings.Error());
        return 1;
    }
    if (!settings.Warning().empty()) Complain(settings.Warning());
    HPrefs& prefs = settings.Prefs();
    m_prefs = &prefs;
    // A file that cannot be sent is known before the server is bothered.
    if (m_options.command == Command::Put && m_options.recursive) {
        // A link is not followed, not even to the folder named.
        std::error_code error;
        std::filesystem::path folder(m_options.localPath);
        if (!folder.has_filename()) folder = folder.parent_path();
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)) ||
            access(folder.c_str(), R_OK | X_OK) != 0) {
            Complain(m_options.localPath + " is not a folder that can be read; put without -r " +
                     "uploads a file");
            return 1;
        }
    } else if (m_options.command == Command::Put) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(m_options.localPath, error) ||
            access(m_options.localPath.c_str(), R_OK) != 0) {
            Complain("cannot read the file " + m_options.localPath);
            return 1;
        }
    }
    // In the private store only: the engine reads the encoding and the firewall from there.
    if (m_options.encoding) prefs.SetData("encoding", *m_options.encoding);
    if (!m_options.socksHost.empty()) {
        prefs.SetData("sock5", true);
        prefs.SetData("firewall", m_options.socksHost);
        prefs.SetData("firewall_port", int32_t(m_options.socksPort));
        prefs.SetData("auth", !m_options.socksUser.empty());
        prefs.SetData("firewall_user", m_options.socksUser);
        prefs.SetData("firewall_password", m_options.socksPassword);
    }
    m_encoding = prefs.GetInt32("encoding");
    if (m_options.command == Command::Tracker) return Tracker(prefs);
    const std::string nick = m_options.nick ? *m_options.nick : prefs.GetString("nick");
    m_icon = m_options.icon ? *m_options.icon : uint16_t(prefs.GetInt32("icon"));

    if (!RemotePathsSendable()) return 1;

    CliPrinter printer(m_out, m_options.json, CliText(m_encoding));
    int status = 0;
    if (m_options.command == Command::Listen && m_options.reconnect) {
        status = ListenReconnecting(prefs, printer, nick);
    } else {
        CliSession session(prefs, m_options.timeout);
        Watch(session);
        CliSession::Status step = session.Connect(m_options.host, m_options.port, m_options.tls,
                                                  m_options.acceptNewCertificate);
        if (step == CliSession::Status::Ok) {
            step = session.Login(m_options.login, m_options.password, nick, m_icon);
        }
        status =
            step == CliSession::Status::Ok ? RunCommand(session, printer) : Report(step, session);
        Step("disconnecting");
        session.Disconnect();
    }
    // Whatever the command made of it, a termination request ends the run as such.
    if (CliInterrupt::Requested()) {
        Complain(CliInterrupt::Text());
        return CliInterrupt::ExitStatus();
    }
    if (status == 0 && !m_out) {
        Complain("cannot write the output");
        status = int(Exit::Failed);
    }
    return status;
}

bool CliCommands::RemotePathsSendable()
{
    const CliText text(m_encoding);
    std::vector<std::string> paths;
    switch (m_options.command) {
        case Command::Ls:
        case Command::Stat:
        case Command::Cat:
        case Command::Mkdir:
        case Command::Rm:
        case Command::Get:
            paths = {m_options.path};
            break;
        case Command::Mv:
            paths = {m_options.path, m_options.destination};
            break;
        case Command::Put:
            paths = {m_options.path,
                     std::filesystem::path(m_options.localPath).filename().string()};
            break;
        default:
            break;
    }
    for (const std::string& path : paths) {
        if (!CliPath::IsSendable(path, text)) {
            Complain("\"" + path + "\" cannot be named to the server in this encoding: a " +
                     "character of it holds the byte of the path separator");
            return false;
        }
    }
    return true;
}

int CliCommands::RunCommand(CliSession& session, CliPrinter& printer)
{
    const CliText text(m_encoding);
    auto onUser = [this](uint32_t what) {
        return kit::Message::Of(what, hl::UserTarget{uint16_t(m_options.userId)});
    };
    switch (m_options.command) {
        case Command::Info:
            printer.ServerInfo(session.ServerName(), session.ServerVersion(), session.Agreement());
            return 0;
        case Command::Users:
            printer.UserListHeader();
            for (const CliUser& user : session.Users()) printer.User(user);
            return 0;
        case Command::Chat: {
            // "/me waves" is an action line, as in the windows.
            const bool emote = m_options.text.starts_with("/me ") && m_options.text.size() > 4;
            return PostAndConfirm(
                session, kit::Message::Of(H_SEND_CHAT, hl::SendChat{emote ? m_options.text.substr(4)
                                                                          : m_options.text,
                                                                    emote}));
        }
        case Command::Msg:
            return PostAndConfirm(
                session,
                kit::Message::Of(H_SEND_MESSAGE, hl::SendPrivateMessage{uint16_t(m_options.userId),
                                                                        m_options.text}));
        case Command::Whois:
            return Whois(session, printer);
        case Command::Nick: {
            const auto icon = uint16_t(m_options.newIcon ? *m_options.newIcon : m_icon);
            return PostAndConfirm(
                session, kit::Message::Of(H_CHANGE_USER, hl::ChangeUser{m_options.text, icon}));
        }
        case Command::Kick:
            return PostAndConfirm(session, onUser(H_KICK_USER));
        case Command::Ban:
            return PostAndConfirm(session, onUser(H_BAN_USER));
        case Command::Listen:
            return Listen(session, printer);
        case Command::ChatCreate:
            return ChatCreate(session, printer);
        case Command::Get:
            return m_options.recursive ? DownloadFolder(session, printer)
                                       : Download(session, printer);
        case Command::Put:
            return m_options.recursive ? UploadFolder(session, printer) : Upload(session, printer);
        case Command::Tracker:
            return 1;  // handled before any server is reached
        case Command::Ls:
            return List(session, printer);
        case Command::Stat:
            return FileInfo(session, printer);
        case Command::Cat:
            return Cat(session, printer);
        case Command::Mkdir:
            return MakeFolder(session);
        case Command::Rm: {
            return PostAndConfirm(
                session,
                kit::Message::Of(H_DELETE_FILE, hl::FileDelete{CliPath::Typed(m_options.path)}));
        }
        case Command::Mv:
            return Move(session);
        case Command::News:
            return News(session, printer);
        case Command::Post: {
            return PostAndConfirm(session,
                                  kit::Message::Of(H_POST_NEWS, hl::NewsPost{m_options.text}));
        }
        case Command::Bundles:
            return NewsFolders(session, printer);
        case Command::Articles:
            return Articles(session, printer);
        case Command::Article:
            return Article(session, printer);
        case Command::ArticlePost:
            return PostArticle(session);
        case Command::Accounts:
            return Accounts(session, printer);
        case Command::Account:
            return Account(session, printer);
        case Command::AccountSet:
        case Command::AccountNew:
            return EditAccount(session);
        case Command::AccountRm: {
            return PostAndConfirm(session, kit::Message::Of(MSG_ACCOUNT_DELETE,
                                                            hl::AccountDelete{m_options.account}));
        }
        case Command::Broadcast: {
            // The engine converts the text and its line breaks itself.
            return PostAndConfirm(session,
                                  kit::Message::Of(MSG_BROADCAST, hl::Broadcast{m_options.text}));
        }
        case Command::ArticleRm: {
            return PostAndConfirm(
                session, kit::Message::Of(H_NEWS_DELETE_THREAD,
                                          hl::NewsArticleDelete{NewsPath(m_options.path),
                                                                uint16_t(m_options.articleId)}));
        }
    }
    return 0;
}

int CliCommands::PostAndConfirm(CliSession& session, kit::Message command)
{
    return Report(session.Request(std::move(command)), session);
}

int CliCommands::Whois(CliSession& session, CliPrinter& printer)
{
    const auto request =
        kit::Message::Of(MSG_USER_GET_INFO, hl::UserTarget{uint16_t(m_options.userId)});
    // The engine posts no text for an empty one: the end of the request says the answer is in.
    std::optional<hl::UserInfoReceived> info;
    const CliSession::Status status = session.Request(request, [&](const kit::Message& m) {
        if (const auto* body = m.Body<hl::UserInfoReceived>()) info = *body;
        return false;
    });
    if (status != CliSession::Status::Ok) return Report(status, session);
    std::string nick;
    if (info)
        nick = info->nick;
    else if (const CliUser* user = session.FindUser(m_options.userId))
        nick = user->nick;
    printer.UserInfo(m_options.userId, nick, info ? info->info : std::string());
    return 0;
}

namespace {

// A chat line as it is printed: an action line names its sender, from the user list when the
// server left the nick out.
std::string ChatLine(const CliSession& session, const hl::ChatReceived& chat)
{
    if (!chat.emote) return chat.text;
    std::string nick = chat.senderNick.value_or(std::string());
    if (nick.empty() && chat.senderId) {
        if (const CliUser* user = session.FindUser(*chat.senderId)) nick = user->nick;
    }
    return TextUtils::ActionLine(nick, chat.text, "\n");
}

}  // namespace

int CliCommands::Listen(CliSession& session, CliPrinter& printer, std::chrono::milliseconds limit)
{
    const CliText text(m_encoding);
    session.SetWarner([this](const std::string& text) { Complain(text); });
    const CliSession::Status status = session.WaitFor(
        [&](const kit::Message& m) {
            switch (m.what) {
                case H_CHAT_RECEIVED:
                    if (const auto* chat = m.Body<hl::ChatReceived>())
                        printer.Chat(ChatLine(session, *chat));
                    break;
                case H_PRVCHAT_TEXT_RECEIVED:
                    if (const auto* chat = m.Body<hl::ChatReceived>())
                        printer.PrivateChat(chat->room, chat->text);
                    break;
                case H_MESSAGE_RECEIVED:
                    if (const auto* said = m.Body<hl::PrivateMessage>())
                        printer.Message(said->senderId, said->senderNick, said->text);
                    break;
                case H_SEND_CHAT:
                    if (const auto* said = m.Body<hl::ServerMessage>()) {
                        printer.ServerMessage(said->text);
                        m_sentAway =
                            m_sentAway || ReconnectSchedule::SaysKickedOrBanned(said->text);
                    }
                    break;
                case MSG_PRVCHAT_INVITATION:
                    // Not answered: the inviter sees no reply, as from someone away.
                    if (const auto* invitation = m.Body<hl::PrivateChatInvitation>())
                        printer.Invitation(invitation->inviterId, invitation->inviterNick,
                                           invitation->room);
                    break;
                case H_NEWS_POSTED:
                    if (const auto* news = m.Body<hl::FlatNews>()) printer.NewsPosted(news->text);
                    break;
                case H_USER_ADDED:
                case H_USER_CHANGED:
                    for (const CliUser& after : CliSession::UsersOf(m)) {
                        if (const CliUser* before = session.FindUser(after.id)) {
                            // mobius says so again after a login though nothing changed.
                            if (before->nick != after.nick || before->icon != after.icon ||
                                before->flags != after.flags) {
                                printer.Changed(*before, after);
                            }
                        } else {
                            printer.Joined(after);
                        }
                    }
                    break;
                case H_USER_REMOVED:
                    if (const auto* left = m.Body<hl::UserLeft>()) {
                        const CliUser* user = session.FindUser(left->userId);
                        printer.Left(left->userId, user ? user->nick : std::string());
                    }
                    break;
                default:
                    break;
            }
            // Nobody reads any more (a closed pipe): no point in listening on.
            return !m_out;
        },
        limit.count() > 0 ? limit : m_options.listenFor, false);
    // The time running out, or Ctrl+C, is how listening ends.
    if (status == CliSession::Status::TimedOut || status == CliSession::Status::Interrupted ||
        status == CliSession::Status::Ok) {
        return 0;
    }
    return Report(status, session);
}

int CliCommands::ChatCreate(CliSession& session, CliPrinter& printer)
{
    uint32_t pcref = 0;
    bool inputEnded = false;
    // Prints what happens in the room once it is open; true when the input has ended.
    auto show = [&](const kit::Message& m) {
        if (const auto* joined = m.Body<hl::PrivateChatRoom>();
            joined && m.what == H_PRVCHAT_JOINED && pcref == 0) {
            pcref = joined->room;
            printer.PrivateChatJoined(pcref);
            return false;
        }
        const auto ours = [pcref](uint32_t room) { return pcref != 0 && room == pcref; };
        switch (m.what) {
            case H_PRVCHAT_USER_LIST:
                if (const auto* list = m.Body<hl::PrivateChatMembers>(); list && ours(list->room)) {
                    for (const hl::User& member : list->members)
                        printer.PrivateChatMember(pcref, member);
                    if (list->topic) printer.PrivateChatTopic(pcref, *list->topic);
                }
                break;
            case H_PRVCHAT_TEXT_RECEIVED:
                if (const auto* chat = m.Body<hl::ChatReceived>(); chat && ours(chat->room))
                    printer.PrivateChat(pcref, chat->text);
                break;
            case H_PRVCHAT_USER_CHANGED:
                if (const auto* changed = m.Body<hl::PrivateChatMemberChanged>();
                    changed && ours(changed->room))
                    printer.PrivateChatChanged(pcref, changed->member);
                break;
            case H_PRVCHAT_USER_LEFT:
                if (const auto* left = m.Body<hl::PrivateChatMemberLeft>();
                    left && ours(left->room)) {
                    const CliUser* user = session.FindUser(left->userId);
                    printer.PrivateChatLeft(pcref, left->userId, user ? user->nick : std::string());
                }
                break;
            case H_PRVCHAT_TOPIC_CHANGED:
                if (const auto* topic = m.Body<hl::PrivateChatTopic>(); topic && ours(topic->room))
                    printer.PrivateChatTopic(pcref, topic->topic);
                break;
            case H_MESSAGE_RECEIVED:
                if (const auto* said = m.Body<hl::PrivateMessage>())
                    printer.Message(said->senderId, said->senderNick, said->text);
                break;
            case CliInputReader::kLine: {
                const std::string line = m.GetString("text");
                if (line.empty() || pcref == 0) break;
                // The engine converts the text and its line breaks itself.
                session.Post(kit::Message::Of(H_SEND_PRVCHAT, hl::PrivateChatSend{pcref, line}));
                break;
            }
            case CliInputReader::kEnd:
                inputEnded = true;
                break;
            default:
                break;
        }
        return !m_out;
    };

    // The reply to the create opens the room (the creator is a member already); a refusal is
    // the server's text and exit status 1.
    CliSession::Status status = session.Request(
        kit::Message::Of(H_PRVCHAT_CREATE, hl::PrivateChatCreate{uint16_t(m_options.userId)}),
        show);
    if (status != CliSession::Status::Ok) return Report(status, session);
    if (pcref == 0) {
        Complain("the server made no private chat");
        return 1;
    }

    const bool untilInputEnds = m_options.listenFor.count() == 0;
    CliInputReader input(STDIN_FILENO, session.Events());
    input.Start();
    session.SetWarner([this](const std::string& warning) { Complain(warning); });
    const auto limit =
        untilInputEnds ? std::chrono::milliseconds(int64_t(CliArguments::kMaxListenSeconds * 1000))
                       : m_options.listenFor;
    status = session.WaitFor(
        [&](const kit::Message& m) {
            const bool stop = show(m);
            return stop || (inputEnded && untilInputEnds);
        },
        limit, false);
    input.Stop();
    if (status != CliSession::Status::Ok && status != CliSession::Status::TimedOut &&
        status != CliSession::Status::Interrupted) {
        return Report(status, session);
    }
    // Ctrl+C: disconnecting leaves the room just as well.
    if (status == CliSession::Status::Interrupted) return 0;
    // Leaving says goodbye to the others; what was said is sent by then (the engine writes in
    // order, and a leave is done once written).
    return Report(
        session.Request(kit::Message::Of(H_PRVCHAT_LEAVE, hl::PrivateChatRoom{pcref}), show),
        session);
}
