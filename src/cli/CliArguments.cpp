#include "cli/CliArguments.h"

#include "cli/CliPath.h"
#include "engine/AccessRights.h"
#include "engine/TrackerClient.h"
#include "store/BookmarkFile.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

using Command = CliOptions::Command;

struct CommandSpec {
    const char* name;
    Command command;
    size_t minArgs;
    size_t maxArgs;
    const char* synopsis;
};

constexpr CommandSpec kCommands[] = {
    {"info", Command::Info, 0, 0, "info"},
    {"users", Command::Users, 0, 0, "users"},
    {"chat", Command::Chat, 1, 1, "chat TEXT"},
    {"msg", Command::Msg, 2, 2, "msg USERID TEXT"},
    {"whois", Command::Whois, 1, 1, "whois USERID"},
    {"nick", Command::Nick, 1, 2, "nick NICK [ICON]"},
    {"kick", Command::Kick, 1, 1, "kick USERID"},
    {"ban", Command::Ban, 1, 1, "ban USERID"},
    {"listen", Command::Listen, 1, 1, "listen SECONDS"},
    {"ls", Command::Ls, 0, 1, "ls [PATH]"},
    {"stat", Command::Stat, 1, 1, "stat PATH"},
    {"mkdir", Command::Mkdir, 1, 1, "mkdir PATH"},
    {"rm", Command::Rm, 1, 1, "rm PATH"},
    {"mv", Command::Mv, 2, 2, "mv PATH DESTFOLDER"},
    {"news", Command::News, 0, 0, "news"},
    {"post", Command::Post, 1, 1, "post TEXT"},
    {"bundles", Command::Bundles, 0, 1, "bundles [PATH]"},
    {"articles", Command::Articles, 1, 1, "articles CATEGORY"},
    {"article", Command::Article, 2, 2, "article CATEGORY ID"},
    {"article-post", Command::ArticlePost, 3, 4, "article-post CATEGORY SUBJECT TEXT [REPLY-ID]"},
    {"article-rm", Command::ArticleRm, 2, 2, "article-rm CATEGORY ID"},
    {"chat-create", Command::ChatCreate, 1, 2, "chat-create USERID [SECONDS]"},
    {"get", Command::Get, 1, 2, "get [-r] REMOTE [LOCALDIR]"},
    {"put", Command::Put, 1, 2, "put [-r] LOCALFILE [REMOTEFOLDER]"},
    {"accounts", Command::Accounts, 0, 0, "accounts"},
    {"account", Command::Account, 1, 1, "account LOGIN"},
    {"account-set", Command::AccountSet, 1, 256,
     "account-set LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...] "
     "[--deny RIGHT...]"},
    {"account-new", Command::AccountNew, 1, 256,
     "account-new LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...]"},
    {"account-rm", Command::AccountRm, 1, 1, "account-rm LOGIN"},
    {"broadcast", Command::Broadcast, 1, 1, "broadcast TEXT"},
};

const CommandSpec* FindCommand(std::string_view name)
{
    for (const CommandSpec& spec : kCommands) {
        if (name == spec.name) return &spec;
    }
    return nullptr;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Every right's word, grouped and wrapped under the help's account commands.
std::string RightWords()
{
    std::string text;
    for (const AccessRights::Group group : AccessRights::Groups()) {
        std::string line = std::string(22, ' ') + AccessRights::GroupName(group) + ":";
        for (const AccessRights::Right& right : AccessRights::All()) {
            if (right.group != group) continue;
            if (line.size() + 1 + std::strlen(right.key) > 80) {
                text += line + "\n";
                line = std::string(24, ' ');
            }
            line += std::string(" ") + right.key;
        }
        text += line + "\n";
    }
    return text;
}

std::string EncodingLabels()
{
    std::string labels;
    for (const EncodingMenuEntry& entry : TextUtils::EncodingMenu()) {
        if (!labels.empty()) labels += ", ";
        labels += entry.label;
    }
    return labels;
}

// A HOST as an error message may repeat it: a login and password in front of an "@" are left
// out, so that a mistyped address does not put the password on the screen or into a log.
std::string WithoutCredentials(std::string_view word)
{
    const size_t at = word.rfind('@');
    if (at == std::string_view::npos) return std::string(word);
    const size_t scheme = word.find("://");
    const size_t start = scheme == std::string_view::npos || scheme > at ? 0 : scheme + 3;
    return std::string(word.substr(0, start)) + "...@" + std::string(word.substr(at + 1));
}

CliArguments::Result Bad(std::string error)
{
    CliArguments::Result result;
    result.outcome = CliArguments::Outcome::BadUsage;
    result.error = std::move(error);
    return result;
}

// A HOST whose port is all digits but 0 or above 65535: worth saying so, not just "bad".
bool IsAddressUrl(std::string_view word)
{
    return StartsWithNoCase(word, "hotline://") || StartsWithNoCase(word, "hotlines://");
}

bool PortOutOfRange(std::string_view word)
{
    if (IsAddressUrl(word)) {
        std::string portError;
        return !BookmarkFile::ParseUrl(word, &portError) && !portError.empty();
    }
    const size_t colon = word.rfind(':');
    if (colon == std::string_view::npos) return false;
    const bool bracketed = !word.empty() && word.front() == '[';
    if (bracketed ? colon == 0 || word[colon - 1] != ']'
                  : std::count(word.begin(), word.end(), ':') != 1)
        return false;
    const std::string_view digits = word.substr(colon + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return digits.size() > 5 || !BookmarkFile::IsPort(std::stol(std::string(digits)));
}

// Options that take a value; the rest are flags.
bool TakesValue(std::string_view name)
{
    return name == "--login" || name == "--password" || name == "--nick" || name == "--icon" ||
           name == "--encoding" || name == "--timeout" || name == "--queue-timeout" ||
           name == "--socks5" || name == "--socks-user";
}

}  // namespace

bool CliArguments::ParseNumber(std::string_view word, long min, long max, long* out)
{
    if (word.empty() || word.size() > 10) return false;
    long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return false;
    *out = value;
    return true;
}

bool CliArguments::ParseSeconds(std::string_view word, double max, std::chrono::milliseconds* out)
{
    // Digits, optionally a point and more digits: no signs, exponents or words such as "inf".
    const size_t point = word.find('.');
    const std::string_view whole = word.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || whole.size() > 9 || !digits(whole) || !digits(fraction)) return false;
    if (point != std::string_view::npos && fraction.empty()) return false;
    double seconds = 0;
    for (char c : whole) seconds = seconds * 10 + (c - '0');
    double scale = 0.1;
    for (char c : fraction.substr(0, 3)) {
        seconds += (c - '0') * scale;
        scale /= 10;
    }
    if (seconds > max) return false;
    const auto ms = std::chrono::milliseconds(int64_t(std::llround(seconds * 1000)));
    if (ms.count() <= 0) return false;
    *out = ms;
    return true;
}

bool CliArguments::ParseHost(std::string_view word, std::string* host, uint16_t* port,
                             std::string* login, std::string* password, bool* tls)
{
    if (IsAddressUrl(word)) {
        const auto bookmark = BookmarkFile::ParseUrl(word);
        if (!bookmark) return false;
        *host = bookmark->address;
        *port = bookmark->port;
        *login = bookmark->login;
        *password = bookmark->password;
        if (tls) *tls = bookmark->tls;
        return true;
    }
    std::string_view name = word;
    std::string_view portText;
    if (!word.empty() && word.front() == '[') {
        const size_t close = word.find(']');
        if (close == std::string_view::npos) return false;
        name = word.substr(1, close - 1);
        const std::string_view after = word.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            portText = after.substr(1);
            if (portText.empty()) return false;
        }
    } else if (std::count(word.begin(), word.end(), ':') == 1) {
        const size_t colon = word.find(':');
        name = word.substr(0, colon);
        portText = word.substr(colon + 1);
        if (portText.empty()) return false;
    }
    // More than one colon without brackets: an IPv6 address on the default port.
    if (name.empty() || name.find_first_of(" \t/@") != std::string_view::npos) return false;
    long value = BookmarkFile::kDefaultPort;
    if (!portText.empty() && !ParseNumber(portText, 1, 65535, &value)) return false;
    *host = std::string(name);
    *port = uint16_t(value);
    return true;
}

CliArguments::Result CliArguments::Parse(const std::vector<std::string>& args,
                                         const Environment& environment)
{
    Result result;
    CliOptions& o = result.options;
    std::optional<std::string> login, password;

    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') break;  // HOST; "-" alone is not an option
        if (arg == "--help" || arg == "-h") {
            result.outcome = Outcome::Help;
            return result;
        }
        if (arg == "--version") {
            result.outcome = Outcome::Version;
            return result;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (name == "--json") {
            if (value) return Bad("--json takes no value");
            o.json = true;
            continue;
        }
        if (name == "--resume") {
            if (value) return Bad("--resume takes no value");
            o.resume = true;
            continue;
        }
        if (name == "--reconnect") {
            if (value) return Bad("--reconnect takes no value");
            o.reconnect = true;
            continue;
        }
        if (name == "--tls") {
            if (value) return Bad("--tls takes no value");
            o.tls = true;
            continue;
        }
        if (name == "--accept-new-certificate") {
            if (value) return Bad("--accept-new-certificate takes no value");
            o.acceptNewCertificate = true;
            continue;
        }
        if (!TakesValue(name)) return Bad("unknown option " + name);
        if (!value) {
            if (i + 1 >= args.size()) return Bad(name + " needs a value");
            value = args[++i];
        }
        if (name == "--login") {
            login = *value;
        } else if (name == "--password") {
            password = *value;
        } else if (name == "--nick") {
            if (value->empty()) return Bad("--nick may not be empty");
            o.nick = *value;
        } else if (name == "--icon") {
            long icon = 0;
            if (!ParseNumber(*value, 0, 65535, &icon)) {
                return Bad("--icon takes a number from 0 to 65535");
            }
            o.icon = uint16_t(icon);
        } else if (name == "--encoding") {
            const int32_t encoding = TextUtils::EncodingValueForLabel(*value);
            if (encoding < 0) {
                return Bad("unknown encoding \"" + *value + "\" (one of: " + EncodingLabels() +
                           ")");
            }
            o.encoding = encoding;
        } else if (name == "--socks5") {
            std::string ignoredLogin, ignoredPassword;
            if (IsAddressUrl(*value) ||
                !ParseHost(*value, &o.socksHost, &o.socksPort, &ignoredLogin, &ignoredPassword) ||
                value->find(':') == std::string::npos) {
                return Bad("--socks5 takes HOST:PORT");
            }
        } else if (name == "--socks-user") {
            o.socksUser = *value;
        } else if (name == "--timeout") {
            if (!ParseSeconds(*value, kMaxTimeoutSeconds, &o.timeout)) {
                return Bad("--timeout takes a number of seconds above 0 and up to 86400");
            }
            o.timeoutGiven = true;
        } else if (name == "--queue-timeout") {
            std::chrono::milliseconds limit{};
            if (!ParseSeconds(*value, kMaxListenSeconds, &limit)) {
                return Bad("--queue-timeout takes a number of seconds above 0");
            }
            o.queueTimeout = limit;
        }
    }

    if (i >= args.size()) return Bad("no HOST given");
    if (args[i] == "tracker") {
        o.command = Command::Tracker;
        o.commandName = "tracker";
        if (args.size() - i > 2) return Bad("usage: tracker [HOST[:PORT]]");
        if (args.size() - i == 2) {
            const auto tracker = hl::TrackerClient::ParseAddress(args[i + 1]);
            if (!tracker) return Bad("bad tracker HOST[:PORT] \"" + args[i + 1] + "\"");
            o.host = tracker->host;
            o.port = tracker->port;
        } else {
            o.port = 0;  // every tracker of the settings
        }
        if (!o.socksHost.empty() && environment) {
            if (const char* socksPassword = environment(kSocksPasswordVariable)) {
                o.socksPassword = socksPassword;
            }
        }
        result.outcome = Outcome::Run;
        return result;
    }
    std::string urlLogin, urlPassword;
    bool urlTls = false;
    if (!ParseHost(args[i], &o.host, &o.port, &urlLogin, &urlPassword, &urlTls)) {
        std::string why;
        if (PortOutOfRange(args[i])) why = std::string(": ") + BookmarkFile::kBadPortText;
        return Bad("bad HOST[:PORT] \"" + WithoutCredentials(args[i]) + "\"" + why);
    }
    ++i;
    // Options win over the address; the environment fills in a password given nowhere else.
    o.login = login ? *login : urlLogin;
    if (password) {
        o.password = *password;
    } else if (!urlPassword.empty()) {
        o.password = urlPassword;
    } else if (const char* fromEnvironment =
                   environment ? environment(kPasswordVariable) : nullptr) {
        o.password = fromEnvironment;
    }

    if (!o.socksUser.empty() && o.socksHost.empty()) return Bad("--socks-user needs --socks5");
    if (!o.socksHost.empty() && environment) {
        if (const char* socksPassword = environment(kSocksPasswordVariable)) {
            o.socksPassword = socksPassword;
        }
    }
    o.tls = o.tls || urlTls;
    if (o.acceptNewCertificate && !o.tls) {
        return Bad("--accept-new-certificate needs --tls (or a hotlines:// address)");
    }

    if (i >= args.size()) return Bad("no COMMAND given");
    const CommandSpec* spec = FindCommand(args[i]);
    if (!spec) return Bad("unknown command \"" + args[i] + "\"");
    o.command = spec->command;
    o.commandName = spec->name;
    std::vector<std::string> rest(args.begin() + std::ptrdiff_t(i) + 1, args.end());
    if ((o.command == Command::Get || o.command == Command::Put) && !rest.empty() &&
        rest.front() == "-r") {
        o.recursive = true;
        rest.erase(rest.begin());
    }
    if (rest.size() < spec->minArgs || rest.size() > spec->maxArgs) {
        return Bad(std::string("usage: ") + spec->synopsis);
    }

    auto userId = [&](const std::string& word) {
        long id = 0;
        if (!ParseNumber(word, 1, 65535, &id)) return false;
        o.userId = uint16_t(id);
        return true;
    };
    const std::string userIdError = "USERID takes a number from 1 to 65535";
    // A file path that must name something; the root (no levels) names nothing.
    auto filePath = [&](const std::string& word, std::string* out, bool rootAllowed) {
        if (!CliPath::IsValid(word)) return std::string("a name in a path may not hold \\");
        if (!rootAllowed && CliPath::Levels(word).empty()) {
            return std::string(spec->name) + ": PATH names no file or folder";
        }
        *out = word;
        return std::string();
    };
    auto articleId = [&](const std::string& word, uint16_t* out) {
        long id = 0;
        if (!ParseNumber(word, 1, 65535, &id)) return false;
        *out = uint16_t(id);
        return true;
    };
    const std::string articleIdError = "ID takes a number from 1 to 65535";
    switch (o.command) {
        case Command::Info:
        case Command::Users:
        case Command::Tracker:  // read before HOST
            break;
        case Command::Chat:
            if (rest[0].empty()) return Bad("chat: TEXT may not be empty");
            o.text = rest[0];
            break;
        case Command::Msg:
            if (!userId(rest[0])) return Bad(userIdError);
            if (rest[1].empty()) return Bad("msg: TEXT may not be empty");
            o.text = rest[1];
            break;
        case Command::Whois:
        case Command::Kick:
        case Command::Ban:
            if (!userId(rest[0])) return Bad(userIdError);
            break;
        case Command::Nick:
            if (rest[0].empty()) return Bad("nick: NICK may not be empty");
            o.text = rest[0];
            if (rest.size() > 1) {
                long icon = 0;
                if (!ParseNumber(rest[1], 0, 65535, &icon)) {
                    return Bad("nick: ICON takes a number from 0 to 65535");
                }
                o.newIcon = uint16_t(icon);
            }
            break;
        case Command::Listen:
            if (!ParseSeconds(rest[0], kMaxListenSeconds, &o.listenFor)) {
                return Bad("listen: SECONDS takes a number of seconds above 0");
            }
            break;
        case Command::Ls:
            if (!rest.empty()) {
                if (auto error = filePath(rest[0], &o.path, true); !error.empty())
                    return Bad(error);
            }
            break;
        case Command::Stat:
        case Command::Mkdir:
        case Command::Rm:
            if (auto error = filePath(rest[0], &o.path, false); !error.empty()) return Bad(error);
            break;
        case Command::Mv:
            if (auto error = filePath(rest[0], &o.path, false); !error.empty()) return Bad(error);
            if (auto error = filePath(rest[1], &o.destination, true); !error.empty()) {
                return Bad(error);
            }
            break;
        case Command::News:
            break;
        case Command::Post:
            if (rest[0].empty()) return Bad("post: TEXT may not be empty");
            o.text = rest[0];
            break;
        case Command::Bundles:
            if (!rest.empty()) o.path = rest[0];
            break;
        case Command::Articles:
        case Command::Article:
        case Command::ArticleRm:
        case Command::ArticlePost:
            if (CliPath::Levels(rest[0]).empty()) return Bad("CATEGORY names no news category");
            o.path = rest[0];
            if (o.command == Command::Article || o.command == Command::ArticleRm) {
                if (!articleId(rest[1], &o.articleId)) return Bad(articleIdError);
            }
            if (o.command == Command::ArticlePost) {
                if (rest[1].empty()) return Bad("article-post: SUBJECT may not be empty");
                o.subject = rest[1];
                o.text = rest[2];
                if (rest.size() > 3 && !articleId(rest[3], &o.replyTo)) {
                    return Bad("REPLY-ID takes a number from 1 to 65535");
                }
            }
            break;
        case Command::Get:
            if (auto error = filePath(rest[0], &o.path, false); !error.empty()) return Bad(error);
            if (rest.size() > 1) {
                if (rest[1].empty()) return Bad("get: LOCALDIR may not be empty");
                o.localPath = rest[1];
            }
            break;
        case Command::Put:
            if (rest[0].empty()) return Bad("put: LOCALFILE may not be empty");
            o.localPath = rest[0];
            if (rest.size() > 1) {
                if (auto error = filePath(rest[1], &o.path, true); !error.empty()) {
                    return Bad(error);
                }
            }
            break;
        case Command::Accounts:
            break;
        case Command::Account:
        case Command::AccountRm:
            if (rest[0].empty()) return Bad(std::string(spec->name) + ": LOGIN may not be empty");
            o.account = rest[0];
            break;
        case Command::AccountSet:
        case Command::AccountNew:
            if (auto error =
                    ParseAccountEdit(rest, o.command == Command::AccountNew, environment, &o);
                !error.empty())
                return Bad(error);
            break;
        case Command::Broadcast:
            if (rest[0].empty()) return Bad("broadcast: TEXT may not be empty");
            o.text = rest[0];
            break;
        case Command::ChatCreate:
            if (!userId(rest[0])) return Bad(userIdError);
            if (rest.size() > 1 && !ParseSeconds(rest[1], kMaxListenSeconds, &o.listenFor)) {
                return Bad("chat-create: SECONDS takes a number of seconds above 0");
            }
            break;
    }
    result.outcome = Outcome::Run;
    return result;
}

std::string CliArguments::UsageLine()
{
    return std::string("usage: ") + kProgramName + " [options] HOST[:PORT] COMMAND [ARGS]";
}

std::string CliArguments::HelpText()
{
    std::string text = UsageLine() + "\n";
    text +=
        "\n"
        "A terminal client for Hotline servers: logs in, runs one command, and disconnects.\n"
        "\n"
        "HOST is a name or an address; PORT defaults to 5500. An IPv6 address with a port\n"
        "goes in brackets ([::1]:5500). A hotline://[login[:password]@]host[:port] address\n"
        "is taken too; hotlines:// is the same over TLS (port 5600 unless one is named).\n"
        "\n"
        "Options (before HOST):\n"
        "  --login NAME        log in as NAME (default: a guest login)\n"
        "  --password TEXT     the login's password; better set KOBALTRINE_PASSWORD in the\n"
        "                      environment, which keeps it out of the process list\n"
        "  --nick NICK         the nick to show (default: the settings' nick)\n"
        "  --icon NUMBER       the icon to show (default: the settings' icon)\n"
        "  --encoding LABEL    the server's text encoding (default: the settings'), a label\n"
        "                      of the Character Encoding menu:\n";
    // The labels, wrapped under the option's text.
    std::string line;
    for (const EncodingMenuEntry& entry : TextUtils::EncodingMenu()) {
        const std::string word = std::string(entry.label) + ",";
        if (!line.empty() && 22 + line.size() + 1 + word.size() > 80) {
            text += std::string(22, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    line.pop_back();
    text += std::string(22, ' ') + line + "\n";
    text +=
        "  --json              print one JSON object per line instead of text\n"
        "  --resume            put: ask the server to continue its partial copy of the\n"
        "                      file; the server says where it goes on\n"
        "  --reconnect         listen: a connection lost without a kick, a ban or a\n"
        "                      refused login is tried again after 2, 4, 8 ... 60 s\n"
        "  --timeout SECONDS   the longest wait for any one answer of the server\n"
        "                      (default 30); a transfer's place in the server's queue is\n"
        "                      no answer and is not bounded by it\n"
        "  --queue-timeout SECONDS\n"
        "                      get, put: give up when the transfer is still in the server's\n"
        "                      queue after this long (default: wait as long as it takes)\n"
        "  --tls               connect over TLS; the server's certificate is trusted by\n"
        "                      its SHA-256 fingerprint, kept in known_servers of the data\n"
        "                      folder, and a server not known yet is refused\n"
        "  --accept-new-certificate\n"
        "                      trust the certificate of a server not known yet, or one\n"
        "                      that has changed, and keep it (listen --reconnect: on the\n"
        "                      first connection only)\n"
        "  --socks5 HOST:PORT  connect through this SOCKS5 firewall\n"
        "  --socks-user NAME   the firewall's user name; its password comes from\n"
        "                      KOBALTRINE_SOCKS_PASSWORD in the environment\n"
        "  -h, --help          show this help\n"
        "  --version           show the program's version\n"
        "\n"
        "Commands:\n"
        "  info                the server's name, version and agreement text\n"
        "  users               the users online: id, icon, status flags and nick\n"
        "                      (flags: 1 away, 2 administrator)\n"
        "  chat TEXT           say TEXT in the public chat\n"
        "  msg USERID TEXT     send a private message to the user with that id\n"
        "  whois USERID        the user's information text\n"
        "  nick NICK [ICON]    change your nick (and icon) for this connection\n"
        "  kick USERID         disconnect a user\n"
        "  ban USERID          disconnect and ban a user\n"
        "  listen SECONDS      print chat, messages, joins, leaves, changes, invitations\n"
        "                      and news posts as they arrive, for SECONDS (Ctrl+C ends it\n"
        "                      early), then disconnect\n"
        "  chat-create USERID [SECONDS]\n"
        "                      open a private chat with the user and print what happens in\n"
        "                      it; each line of standard input is said in it. Ends after\n"
        "                      SECONDS, or without SECONDS when standard input ends\n"
        "\n"
        "Files (PATH levels separated by \"/\", for example Uploads/Music/song.mp3):\n"
        "  ls [PATH]           list a folder (default: the top): type, creator, size,\n"
        "                      modification time when the server gives it, and name\n"
        "  stat PATH           the file's information\n"
        "  mkdir PATH          create the folder PATH\n"
        "  rm PATH             delete a file or a folder\n"
        "  mv PATH DESTFOLDER  move a file or folder into DESTFOLDER (\"/\" is the top)\n"
        "  get REMOTE [LOCALDIR]\n"
        "                      download a file into LOCALDIR (default: the current folder);\n"
        "                      a partial local file of that name is continued\n"
        "  get -r REMOTEFOLDER [LOCALDIR]\n"
        "                      download a whole folder into LOCALDIR/REMOTEFOLDER's name:\n"
        "                      files there already are skipped, partial ones (name.hpf)\n"
        "                      continued\n"
        "  put LOCALFILE [REMOTEFOLDER]\n"
        "                      upload a file (default: to the top); with --resume the\n"
        "                      server's partial copy is continued\n"
        "  put -r LOCALFOLDER [REMOTEFOLDER]\n"
        "                      upload a whole folder into REMOTEFOLDER: files the server\n"
        "                      holds whole are skipped, partial ones continued; links are\n"
        "                      never followed, and what cannot be sent is named\n"
        "                      Both show a progress bar on a terminal and wait their turn\n"
        "                      in the server's queue, printing the place in it whenever it\n"
        "                      changes, as long as it takes (a server may take hours) or\n"
        "                      up to --queue-timeout; --timeout also bounds the silence of\n"
        "                      the transfer (default 120 seconds)\n"
        "\n"
        "Trackers (in place of HOST and COMMAND):\n"
        "  tracker [HOST[:PORT]]\n"
        "                      the servers a tracker lists (port 5498 unless given), or\n"
        "                      those of every tracker in the settings: address, users,\n"
        "                      name and description; exit 1 when no tracker answered\n"
        "\n"
        "News (CATEGORY and PATH are news paths such as Board/General):\n"
        "  news                the flat news text\n"
        "  post TEXT           post TEXT to the flat news\n"
        "  bundles [PATH]      the threaded news bundles and categories in PATH\n"
        "  articles CATEGORY   the articles of a category: id, parent id, date, sender,\n"
        "                      subject\n"
        "  article CATEGORY ID one article\n"
        "  article-post CATEGORY SUBJECT TEXT [REPLY-ID]\n"
        "                      post an article, a reply to REPLY-ID when given\n"
        "  article-rm CATEGORY ID\n"
        "                      delete an article\n"
        "\n"
        "Accounts (an administrator's; the server says what you may do):\n"
        "  accounts            every account: login, name and whether it has a password\n"
        "  account LOGIN       one account with its rights, group by group\n"
        "  account-new LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...]\n"
        "                      create an account (its name is LOGIN unless given) with\n"
        "                      these rights\n"
        "  account-set LOGIN [--name N] [--password-from-env VAR] [--allow RIGHT...]\n"
        "              [--deny RIGHT...]\n"
        "                      change an account: what is not given stays as it is; the\n"
        "                      password is read from the environment variable VAR, never\n"
        "                      from the command line (an empty one removes it)\n"
        "  account-rm LOGIN    delete an account\n"
        "  broadcast TEXT      send TEXT to every user online\n"
        "                      RIGHT is a word such as download-file, send-chat, news-post\n"
        "                      or disconnect-user, or all; several go after one --allow,\n"
        "                      or joined by commas. The words:\n" +
        RightWords() +
        "\n"
        "Quote a TEXT of several words. Text goes to the server in the chosen encoding with\n"
        "its line breaks as the server expects them, and comes back as UTF-8.\n"
        "\n"
        "Settings are read from the settings file of the desktop program\n"
        "($XDG_CONFIG_HOME/kobaltrine/Kobaltrine-Prefs, default ~/.config/kobaltrine/);\n"
        "the options above apply to this run only, and the file is never written.\n"
        "\n"
        "Exit status: 0 on success, 1 when the server refuses or the connection fails (the\n"
        "reason goes to standard error), 2 on a bad command line, 130 after Ctrl+C (SIGINT),\n"
        "143 after SIGTERM and 129 after SIGHUP: the first one ends any command within a\n"
        "second.\n"
        "\n"
        "Examples:\n"
        "  kobaltrine-cli hotline.example.org users\n"
        "  KOBALTRINE_PASSWORD=secret kobaltrine-cli --login admin example.org:5600 kick 12\n"
        "  kobaltrine-cli --nick Ada --json 127.0.0.1 listen 60\n";
    return text;
}
