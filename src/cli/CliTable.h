#pragma once

#include "cli/CliOptions.h"

#include <cstddef>
#include <string_view>

// The terminal client's options and commands, once. The parser reads it, and so do the help, the
// manual page and the bash completion (CliDocs), so that none of them can name an option or a
// command the others do not know.
//
// A help text keeps its line breaks as the help shows them, each line after the first under the
// text column; the manual page joins them into one paragraph.
namespace CliTable {

enum class OptionId {
    Login,
    Password,
    Nick,
    Icon,
    Encoding,
    Json,
    Quiet,
    Verbose,
    Resume,
    Reconnect,
    Timeout,
    QueueTimeout,
    Tls,
    AcceptNewCertificate,
    Socks5,
    SocksUser,
    Help,
    Version,
};

// A list the documents write out after an entry's text, from the program's own tables.
enum class Appendix { None, Encodings, Rights };

struct Option {
    const char* name;   // "--login"
    const char* alias;  // "-h", or nullptr
    OptionId id;
    bool takesValue;
    const char* placeholder;  // the value's name, or nullptr for a flag
    const char* help;
    Appendix appendix = Appendix::None;
    const char* manMore = nullptr;  // what the manual page says beyond the help
};

inline constexpr Option kOptions[] = {
    {"--login", nullptr, OptionId::Login, true, "NAME", "log in as NAME (default: a guest login)"},
    {"--password", nullptr, OptionId::Password, true, "TEXT",
     "the login's password; better set KOBALTRINE_PASSWORD in the\n"
     "environment, which keeps it out of the process list"},
    {"--nick", nullptr, OptionId::Nick, true, "NICK",
     "the nick to show (default: the settings' nick)"},
    {"--icon", nullptr, OptionId::Icon, true, "NUMBER",
     "the icon to show (default: the settings' icon)"},
    {"--encoding", nullptr, OptionId::Encoding, true, "LABEL",
     "the server's text encoding (default: the settings'), a label\n"
     "of the Character Encoding menu:",
     Appendix::Encodings},
    {"--json", nullptr, OptionId::Json, false, nullptr,
     "print one JSON object per line instead of text"},
    {"--quiet", "-q", OptionId::Quiet, false, nullptr,
     "print only results and errors: no progress, no queue\n"
     "places, no notes"},
    {"--verbose", "-v", OptionId::Verbose, false, nullptr,
     "tell each step on standard error: connecting, logging in,\n"
     "every request sent and its answer"},
    {"--resume", nullptr, OptionId::Resume, false, nullptr,
     "put: ask the server to continue its partial copy of the\n"
     "file; the server says where it goes on"},
    {"--reconnect", nullptr, OptionId::Reconnect, false, nullptr,
     "listen: a connection lost without a kick, a ban or a\n"
     "refused login is tried again after 2, 4, 8 ... 60 s",
     Appendix::None,
     "It logs in with the same login, nick and icon, for as long as the listen time lasts."},
    {"--timeout", nullptr, OptionId::Timeout, true, "SECONDS",
     "the longest wait for any one answer of the server\n"
     "(default 30); a transfer's place in the server's queue is\n"
     "no answer and is not bounded by it",
     Appendix::None, "It also bounds the silence of a transfer (default 120)."},
    {"--queue-timeout", nullptr, OptionId::QueueTimeout, true, "SECONDS",
     "get, put: give up when the transfer is still in the server's\n"
     "queue after this long (default: wait as long as it takes)",
     Appendix::None, "The place in the queue is printed whenever it changes."},
    {"--tls", nullptr, OptionId::Tls, false, nullptr,
     "connect over TLS; the server's certificate is trusted by\n"
     "its SHA-256 fingerprint, kept in known_servers of the data\n"
     "folder, and a server not known yet is refused",
     Appendix::None,
     "TLS carries the connection and every transfer. The data folder is "
     "$XDG_DATA_HOME/kobaltrine; a server not known yet is refused with its fingerprint on "
     "standard error, and one whose certificate has changed with both fingerprints."},
    {"--accept-new-certificate", nullptr, OptionId::AcceptNewCertificate, false, nullptr,
     "trust the certificate of a server not known yet, or one\n"
     "that has changed, and keep it (listen --reconnect: on the\n"
     "first connection only)",
     Appendix::None,
     "A later connection of listen --reconnect that shows another certificate is refused and "
     "ends the listening."},
    {"--socks5", nullptr, OptionId::Socks5, true, "HOST:PORT",
     "connect through this SOCKS5 firewall"},
    {"--socks-user", nullptr, OptionId::SocksUser, true, "NAME",
     "the firewall's user name; its password comes from\n"
     "KOBALTRINE_SOCKS_PASSWORD in the environment"},
    {"--help", "-h", OptionId::Help, false, nullptr, "show this help"},
    {"--version", nullptr, OptionId::Version, false, nullptr, "show the program's version"},
};

// The help's groups of commands, in the order it shows them.
enum class Section { Main, Files, Trackers, News, Accounts };

struct SectionInfo {
    Section id;
    const char* title;  // the help's heading, without its colon
    const char* manTitle;
    const char* footer;  // text under the section's last command, or nullptr
    Appendix appendix = Appendix::None;
};

inline constexpr SectionInfo kSections[] = {
    {Section::Main, "Commands", "Users and chat", nullptr},
    {Section::Files, "Files (PATH levels separated by \"/\", for example Uploads/Music/song.mp3)",
     "Files",
     "Both show a progress bar on a terminal and wait their turn\n"
     "in the server's queue, printing the place in it whenever it\n"
     "changes, as long as it takes (a server may take hours) or\n"
     "up to --queue-timeout; --timeout also bounds the silence of\n"
     "the transfer (default 120 seconds)"},
    {Section::Trackers, "Trackers (in place of HOST and COMMAND)", "Trackers", nullptr},
    {Section::News, "News (CATEGORY and PATH are news paths such as Board/General)", "News",
     nullptr},
    {Section::Accounts, "Accounts (an administrator's; the server says what you may do)",
     "Accounts",
     "RIGHT is a word such as download-file, send-chat, news-post\n"
     "or disconnect-user, or all; several go after one --allow,\n"
     "or joined by commas. The words:",
     Appendix::Rights},
};

struct Command {
    const char* name;
    CliOptions::Command command;
    Section section;
    size_t minArgs;
    size_t maxArgs;        // not counting get's and put's -r
    const char* synopsis;  // what a wrong number of arguments is told
    const char* help;
    // get and put show two forms instead of the synopsis: the plain one, then the one with -r.
    const char* plainForm = nullptr;
    const char* recursiveForm = nullptr;
    const char* recursiveHelp = nullptr;
};

using C = CliOptions::Command;
inline constexpr Command kCommands[] = {
    {"info", C::Info, Section::Main, 0, 0, "info", "the server's name, version and agreement text"},
    {"users", C::Users, Section::Main, 0, 0, "users",
     "the users online: id, icon, status flags and nick\n"
     "(flags: 1 away, 2 administrator)"},
    {"chat", C::Chat, Section::Main, 1, 1, "chat TEXT", "say TEXT in the public chat"},
    {"msg", C::Msg, Section::Main, 2, 2, "msg USERID TEXT",
     "send a private message to the user with that id"},
    {"whois", C::Whois, Section::Main, 1, 1, "whois USERID", "the user's information text"},
    {"nick", C::Nick, Section::Main, 1, 2, "nick NICK [ICON]",
     "change your nick (and icon) for this connection"},
    {"kick", C::Kick, Section::Main, 1, 1, "kick USERID", "disconnect a user"},
    {"ban", C::Ban, Section::Main, 1, 1, "ban USERID", "disconnect and ban a user"},
    {"listen", C::Listen, Section::Main, 1, 1, "listen SECONDS",
     "print chat, messages, joins, leaves, changes, invitations\n"
     "and news posts as they arrive, for SECONDS (Ctrl+C ends it\n"
     "early), then disconnect"},
    {"chat-create", C::ChatCreate, Section::Main, 1, 2, "chat-create USERID [SECONDS]",
     "open a private chat with the user and print what happens in\n"
     "it; each line of standard input is said in it. Ends after\n"
     "SECONDS, or without SECONDS when standard input ends"},
    {"ls", C::Ls, Section::Files, 0, 1, "ls [PATH]",
     "list a folder (default: the top): type, creator, size,\n"
     "modification time when the server gives it, and name"},
    {"stat", C::Stat, Section::Files, 1, 1, "stat PATH", "the file's information"},
    {"cat", C::Cat, Section::Files, 1, 1, "cat PATH",
     "print a text file (up to 8 MiB) in the server's encoding;\n"
     "it is fetched into memory and written nowhere. Pictures and\n"
     "other files that are not text are refused (exit 10)"},
    {"mkdir", C::Mkdir, Section::Files, 1, 1, "mkdir PATH", "create the folder PATH"},
    {"rm", C::Rm, Section::Files, 1, 1, "rm PATH", "delete a file or a folder"},
    {"mv", C::Mv, Section::Files, 2, 2, "mv PATH DESTFOLDER",
     "move a file or folder into DESTFOLDER (\"/\" is the top)"},
    {"get", C::Get, Section::Files, 1, 2, "get [-r] REMOTE [LOCALDIR]",
     "download a file into LOCALDIR (default: the current folder), as\n"
     "name.hpf until it is whole; a partial one (name.hpf) is continued",
     "get REMOTE [LOCALDIR]", "get -r REMOTEFOLDER [LOCALDIR]",
     "download a whole folder into LOCALDIR/REMOTEFOLDER's name:\n"
     "files there already are skipped, partial ones (name.hpf)\n"
     "continued"},
    {"put", C::Put, Section::Files, 1, 2, "put [-r] LOCALFILE [REMOTEFOLDER]",
     "upload a file (default: to the top); with --resume the\n"
     "server's partial copy is continued",
     "put LOCALFILE [REMOTEFOLDER]", "put -r LOCALFOLDER [REMOTEFOLDER]",
     "upload a whole folder into REMOTEFOLDER: files the server\n"
     "holds whole are skipped, partial ones continued; links are\n"
     "never followed, and what cannot be sent is named"},
    // Read in place of HOST, so never looked up as a command after it.
    {"tracker", C::Tracker, Section::Trackers, 0, 1, "tracker [HOST[:PORT]]",
     "the servers a tracker lists (port 5498 unless given), or\n"
     "those of every tracker in the settings: address, users,\n"
     "name and description; exit 3 when no tracker answered"},
    {"news", C::News, Section::News, 0, 0, "news", "the flat news text"},
    {"post", C::Post, Section::News, 1, 1, "post TEXT", "post TEXT to the flat news"},
    {"bundles", C::Bundles, Section::News, 0, 1, "bundles [PATH]",
     "the threaded news bundles and categories in PATH"},
    {"articles", C::Articles, Section::News, 1, 1, "articles CATEGORY",
     "the articles of a category: id, parent id, date, sender,\n"
     "subject"},
    {"article", C::Article, Section::News, 2, 2, "article CATEGORY ID", "one article"},
    {"article-post", C::ArticlePost, Section::News, 3, 4,
     "article-post CATEGORY SUBJECT TEXT [REPLY-ID]",
     "post an article, a reply to REPLY-ID when given"},
    {"article-rm", C::ArticleRm, Section::News, 2, 2, "article-rm CATEGORY ID",
     "delete an article"},
    {"accounts", C::Accounts, Section::Accounts, 0, 0, "accounts",
     "every account: login, name and whether it has a password"},
    {"account", C::Account, Section::Accounts, 1, 1, "account LOGIN",
     "one account with its rights, group by group"},
    {"account-new", C::AccountNew, Section::Accounts, 1, 256,
     "account-new LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...]",
     "create an account (its name is LOGIN unless given) with\n"
     "these rights"},
    {"account-set", C::AccountSet, Section::Accounts, 1, 256,
     "account-set LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...] "
     "[--deny RIGHT...]",
     "change an account: what is not given stays as it is; the\n"
     "password is read from the environment variable VAR, never\n"
     "from the command line (an empty one removes it)"},
    {"account-rm", C::AccountRm, Section::Accounts, 1, 1, "account-rm LOGIN", "delete an account"},
    {"broadcast", C::Broadcast, Section::Accounts, 1, 1, "broadcast TEXT",
     "send TEXT to every user online"},
};

// The words of a command's own that the bash completion offers after it: account-set's and
// account-new's options (each of which CliAccountArguments reads), get's and put's -r.
struct CommandWords {
    const char* command;
    const char* words;
};

inline constexpr CommandWords kCommandWords[] = {
    {"get", "-r"},
    {"put", "-r"},
    {"account-new", "--name --password-from-env --allow"},
    {"account-set", "--name --password-from-env --allow --deny"},
};

// What the program's exit status says, and the words the help and the manual page give it.
enum class Exit : int {
    Ok = 0,
    Failed = 1,  // none of the others: a local file, the settings, the output
    Usage = 2,
    Connect = 3,
    Certificate = 4,
    Login = 5,
    Refused = 6,
    Timeout = 7,
    Lost = 8,
    Transfer = 9,
    NotText = 10,
};

struct ExitStatus {
    int code;
    const char* help;
};

// The interrupted run's statuses are 128 + the signal, as shells report them.
inline constexpr ExitStatus kExitStatuses[] = {
    {int(Exit::Ok), "done"},
    {int(Exit::Failed),
     "failed otherwise: a local file could not be read or written,\n"
     "the settings could not be read, the output could not be\n"
     "written"},
    {int(Exit::Usage), "a bad command line"},
    {int(Exit::Connect),
     "could not connect: the name was not found, the server\n"
     "refused or could not be reached, the firewall failed, or the\n"
     "server did not answer the handshake; tracker: no tracker\n"
     "answered"},
    {int(Exit::Certificate), "--tls: the server's certificate is not trusted (yet)"},
    {int(Exit::Login), "the server refused the login"},
    {int(Exit::Refused),
     "the server refused the command with an error reply (no\n"
     "such file, not allowed ...)"},
    {int(Exit::Timeout),
     "no answer in time: --timeout passed without an answer (or\n"
     "a transfer was silent that long), or --queue-timeout in the\n"
     "server's queue"},
    {int(Exit::Lost),
     "the connection was lost during the command (closed by the\n"
     "server, kicked)"},
    {int(Exit::Transfer),
     "get, put, cat: the transfer failed or broke off; what get\n"
     "and put moved is kept"},
    {int(Exit::NotText),
     "cat: the file is not text, or larger than the 8 MiB cat\n"
     "prints; nothing was printed"},
    {129, "stopped by SIGHUP"},
    {130, "stopped by Ctrl+C (SIGINT)"},
    {143, "stopped by SIGTERM"},
};

// The option or command of that name; nullptr when there is none. An option is found by its
// name or its alias.
const Option* FindOption(std::string_view name);
const Command* FindCommand(std::string_view name);

}  // namespace CliTable
