#include "cli/CliArguments.h"

#include "cli/CliDocs.h"
#include "cli/CliPath.h"
#include "cli/CliTable.h"
#include "engine/TrackerClient.h"
#include "store/BookmarkFile.h"
#include "store/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace {

using Command = CliOptions::Command;
using CliTable::OptionId;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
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

    // One option at args[*i] (its value may be the next word, which *i then points at). An
    // error line, or "" when all is well; *outcome is set for --help and --version.
    auto takeOption = [&](size_t* i, std::optional<Outcome>* outcome) -> std::string {
        const std::string& arg = args[*i];
        // --help and --version only as whole words: "--help=x" is no option.
        if (const CliTable::Option* whole = CliTable::FindOption(arg)) {
            if (whole->id == OptionId::Help) {
                *outcome = Outcome::Help;
                return {};
            }
            if (whole->id == OptionId::Version) {
                *outcome = Outcome::Version;
                return {};
            }
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const size_t equals = arg.find('='); equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        const CliTable::Option* option = CliTable::FindOption(name);
        if (!option || option->id == OptionId::Help || option->id == OptionId::Version)
            return "unknown option " + name;
        if (!option->takesValue) {
            if (value) return name + " takes no value";
        } else if (!value) {
            if (*i + 1 >= args.size()) return name + " needs a value";
            value = args[++*i];
        }
        switch (option->id) {
            case OptionId::Json:
                o.json = true;
                break;
            case OptionId::Quiet:
                o.quiet = true;
                break;
            case OptionId::Verbose:
                o.verbose = true;
                break;
            case OptionId::Resume:
                o.resume = true;
                break;
            case OptionId::Reconnect:
                o.reconnect = true;
                break;
            case OptionId::Tls:
                o.tls = true;
                break;
            case OptionId::AcceptNewCertificate:
                o.acceptNewCertificate = true;
                break;
            case OptionId::Login:
                login = *value;
                break;
            case OptionId::Password:
                password = *value;
                break;
            case OptionId::Nick:
                if (value->empty()) return "--nick may not be empty";
                o.nick = *value;
                break;
            case OptionId::Icon: {
                long icon = 0;
                if (!ParseNumber(*value, 0, 65535, &icon)) {
                    return "--icon takes a number from 0 to 65535";
                }
                o.icon = uint16_t(icon);
                break;
            }
            case OptionId::Encoding: {
                const int32_t encoding = TextUtils::EncodingValueForLabel(*value);
                if (encoding < 0) {
                    return "unknown encoding \"" + *value + "\" (one of: " + EncodingLabels() + ")";
                }
                o.encoding = encoding;
                break;
            }
            case OptionId::Socks5: {
                std::string ignoredLogin, ignoredPassword;
                if (IsAddressUrl(*value) ||
                    !ParseHost(*value, &o.socksHost, &o.socksPort, &ignoredLogin,
                               &ignoredPassword) ||
                    value->find(':') == std::string::npos) {
                    return "--socks5 takes HOST:PORT";
                }
                break;
            }
            case OptionId::SocksUser:
                o.socksUser = *value;
                break;
            case OptionId::Timeout:
                if (!ParseSeconds(*value, kMaxTimeoutSeconds, &o.timeout)) {
                    return "--timeout takes a number of seconds above 0 and up to 86400";
                }
                o.timeoutGiven = true;
                break;
            case OptionId::QueueTimeout: {
                std::chrono::milliseconds limit{};
                if (!ParseSeconds(*value, kMaxListenSeconds, &limit)) {
                    return "--queue-timeout takes a number of seconds above 0";
                }
                o.queueTimeout = limit;
                break;
            }
            case OptionId::Help:
            case OptionId::Version:
                break;  // answered above
        }
        return {};
    };

    size_t i = 0;
    bool optionsEnd = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            optionsEnd = true;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') break;  // HOST; "-" alone is not an option
        std::optional<Outcome> outcome;
        if (std::string error = takeOption(&i, &outcome); !error.empty()) return Bad(error);
        if (outcome) {
            result.outcome = *outcome;
            return result;
        }
    }
    if (i >= args.size()) return Bad("no HOST given");

    // After HOST the words are the command's, but for a word that is exactly one of the
    // options above (or one with "=VALUE"): those count wherever they stand, up to a "--"
    // (here or before HOST), after which every word is the command's as it is. A chat text
    // that merely starts with "-" stays text. account-set and account-new read a --password
    // of their own, to refuse it.
    std::vector<std::string> words{args[i]};
    for (size_t j = i + 1; j < args.size(); ++j) {
        const std::string& word = args[j];
        if (optionsEnd) {
            words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnd = true;
            continue;
        }
        const std::string name = word.substr(0, word.find('='));
        const CliTable::Option* option = CliTable::FindOption(name);
        // "-q" as a whole word, "--login=x" by its long name.
        const bool isOption = option && (name == word || name == option->name);
        const bool accountsOwn = name == "--password" && words.size() >= 2 &&
                                 (words[1] == "account-set" || words[1] == "account-new");
        if (!isOption || accountsOwn) {
            words.push_back(word);
            continue;
        }
        std::optional<Outcome> outcome;
        if (std::string error = takeOption(&j, &outcome); !error.empty()) return Bad(error);
        if (outcome) {
            result.outcome = *outcome;
            return result;
        }
    }
    if (o.quiet && o.verbose) return Bad("-q and -v do not go together");
    i = 0;

    if (const CliTable::Command* tracker = CliTable::FindCommand(words[i]);
        tracker && tracker->section == CliTable::Section::Trackers) {
        o.command = tracker->command;
        o.commandName = tracker->name;
        if (words.size() - i - 1 > tracker->maxArgs)
            return Bad(std::string("usage: ") + tracker->synopsis);
        if (words.size() - i == 2) {
            const auto tracker = hl::TrackerClient::ParseAddress(words[i + 1]);
            if (!tracker) return Bad("bad tracker HOST[:PORT] \"" + words[i + 1] + "\"");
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
    if (!ParseHost(words[i], &o.host, &o.port, &urlLogin, &urlPassword, &urlTls)) {
        std::string why;
        if (PortOutOfRange(words[i])) why = std::string(": ") + BookmarkFile::kBadPortText;
        return Bad("bad HOST[:PORT] \"" + WithoutCredentials(words[i]) + "\"" + why);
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

    if (i >= words.size()) return Bad("no COMMAND given");
    const CliTable::Command* spec = CliTable::FindCommand(words[i]);
    // tracker stands in place of HOST, never after it.
    if (!spec || spec->section == CliTable::Section::Trackers)
        return Bad("unknown command \"" + words[i] + "\"");
    o.command = spec->command;
    o.commandName = spec->name;
    std::vector<std::string> rest(words.begin() + std::ptrdiff_t(i) + 1, words.end());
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
        case Command::Cat:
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
    return CliDocs::Help();
}
