#include "cli/CliCommands.h"

#include "cli/CliArguments.h"
#include "cli/CliPrinter.h"
#include "cli/CliSettings.h"
#include "cli/CliText.h"
#include "engine/HLMessages.h"
#include "store/HPrefs.h"

#include <optional>
#include <ostream>

using Command = CliOptions::Command;

CliCommands::CliCommands(const CliOptions& options, std::ostream& out, std::ostream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

void CliCommands::Complain(const std::string& text)
{
    m_err << CliArguments::kProgramName << ": " << CliText::ForTerminal(text) << '\n';
    m_err.flush();
}

int CliCommands::Report(CliSession::Status status, const CliSession& session)
{
    if (status == CliSession::Status::Ok) return 0;
    Complain(session.Failure());
    return 1;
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
    // In the private store only: the engine reads the encoding from there.
    if (m_options.encoding) prefs.SetData("encoding", *m_options.encoding);
    m_encoding = prefs.GetInt32("encoding");
    const std::string nick = m_options.nick ? *m_options.nick : prefs.GetString("nick");
    m_icon = m_options.icon ? *m_options.icon : uint16_t(prefs.GetInt32("icon"));

    CliPrinter printer(m_out, m_options.json, CliText(m_encoding));
    int status = 0;
    {
        CliSession session(prefs, m_options.timeout);
        CliSession::Status step = session.Connect(m_options.host, m_options.port);
        if (step == CliSession::Status::Ok) {
            step = session.Login(m_options.login, m_options.password, nick, m_icon);
        }
        status = step == CliSession::Status::Ok ? RunCommand(session, printer)
                                                : Report(step, session);
        session.Disconnect();
    }
    if (status == 0 && !m_out) {
        Complain("cannot write the output");
        status = 1;
    }
    return status;
}

int CliCommands::RunCommand(CliSession& session, CliPrinter& printer)
{
    const CliText text(m_encoding);
    auto withSock = [this](uint32_t what) {
        kit::Message m(what);
        m.AddInt32("sock", m_options.userId);
        return m;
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
            kit::Message chat(H_SEND_CHAT);
            chat.AddString("text", text.Wire(m_options.text));
            return PostAndConfirm(session, std::move(chat));
        }
        case Command::Msg: {
            kit::Message message = withSock(H_SEND_MESSAGE);
            message.AddString("text", text.Wire(m_options.text));
            return PostAndConfirm(session, std::move(message));
        }
        case Command::Whois:
            return Whois(session, printer);
        case Command::Nick: {
            kit::Message change(H_CHANGE_USER);
            // The engine converts the nick itself.
            change.AddString("nick", m_options.text);
            change.AddInt32("icon", m_options.newIcon ? *m_options.newIcon : m_icon);
            return PostAndConfirm(session, std::move(change));
        }
        case Command::Kick:
            return PostAndConfirm(session, withSock(H_KICK_USER));
        case Command::Ban:
            return PostAndConfirm(session, withSock(H_BAN_USER));
        case Command::Listen:
            return Listen(session, printer);
    }
    return 0;
}

int CliCommands::PostAndConfirm(CliSession& session, kit::Message command)
{
    if (!session.Post(std::move(command))) {
        Complain("the engine did not take the command");
        return 1;
    }
    return Report(session.Confirm(), session);
}

int CliCommands::Whois(CliSession& session, CliPrinter& printer)
{
    kit::Message request(MSG_USER_GET_INFO);
    request.AddInt32("sock", m_options.userId);
    if (!session.Post(std::move(request))) {
        Complain("the engine did not take the command");
        return 1;
    }
    // The engine posts no text for an empty one, so the end of the request's progress row is
    // what says the answer is in.
    std::optional<kit::Message> info;
    const CliSession::Status status = session.WaitFor([&](const kit::Message& m) {
        if (m.what == H_USER_INFO_RECEIVED) info = m;
        return session.EndedTaskLabel(m) == CliSession::kUserInfoLabel;
    });
    if (status != CliSession::Status::Ok) return Report(status, session);
    std::string nick;
    if (info) nick = info->GetString("nick");
    else if (const CliUser* user = session.FindUser(m_options.userId)) nick = user->nick;
    printer.UserInfo(m_options.userId, nick, info ? info->GetString("info") : std::string());
    return 0;
}

int CliCommands::Listen(CliSession& session, CliPrinter& printer)
{
    session.SetWarner([this](const std::string& text) { Complain(text); });
    const CliSession::Status status = session.WaitFor(
        [&](const kit::Message& m) {
            switch (m.what) {
                case H_CHAT_RECEIVED:
                    printer.Chat(m.GetString("text"));
                    break;
                case H_PRVCHAT_TEXT_RECEIVED:
                    printer.PrivateChat(m.GetInt32("pcref"), m.GetString("text"));
                    break;
                case H_MESSAGE_RECEIVED:
                    printer.Message(uint16_t(m.GetInt32("sock")), m.GetString("nick"),
                                    m.GetString("text"));
                    break;
                case H_SEND_CHAT:
                    printer.ServerMessage(m.GetString("text"));
                    break;
                case H_USER_ADDED:
                case H_USER_CHANGED: {
                    const CliUser after = CliSession::UserFromEvent(m);
                    if (const CliUser* before = session.FindUser(after.sock)) {
                        printer.Changed(*before, after);
                    } else {
                        printer.Joined(after);
                    }
                    break;
                }
                case H_USER_REMOVED: {
                    const auto sock = uint16_t(m.GetInt16("sock"));
                    const CliUser* user = session.FindUser(sock);
                    printer.Left(sock, user ? user->nick : std::string());
                    break;
                }
                default:
                    break;
            }
            // Nobody reads any more (a closed pipe): no point in listening on.
            return !m_out;
        },
        m_options.listenFor, false);
    // The time running out, or Ctrl+C, is how listening ends.
    if (status == CliSession::Status::TimedOut || status == CliSession::Status::Interrupted ||
        status == CliSession::Status::Ok) {
        return 0;
    }
    return Report(status, session);
}
