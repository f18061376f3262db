#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one run of the terminal client was asked to do: the server, how to log in, how to show
// what comes back, and the one command with its arguments, all checked by CliArguments.
struct CliOptions {
    enum class Command {
        Info,
        Users,
        Chat,
        Msg,
        Whois,
        Nick,
        Kick,
        Ban,
        Listen,
        Ls,
        Stat,
        Cat,
        Mkdir,
        Rm,
        Mv,
        News,
        Post,
        Bundles,
        Articles,
        Article,
        ArticlePost,
        ArticleRm,
        ChatCreate,
        Get,
        Put,
        Accounts,
        Account,
        AccountSet,
        AccountNew,
        AccountRm,
        Broadcast,
        Tracker,  // needs no server: HOST is the tracker, or the settings' list when absent
    };

    std::string host;
    uint16_t port = 5500;

    // Unset values come from the settings store (nick, icon, encoding) or are empty (login,
    // password: a guest login).
    std::string login;
    std::string password;
    std::optional<std::string> nick;
    std::optional<uint16_t> icon;
    std::optional<int32_t> encoding;  // the stored "encoding" value of the menu label

    // A SOCKS5 firewall for the connection; the password comes from the environment only.
    std::string socksHost;  // empty: connect directly
    uint16_t socksPort = 1080;
    std::string socksUser;
    std::string socksPassword;

    // Over TLS, and whether a certificate not trusted yet (or changed) is trusted from now on.
    bool tls = false;
    bool acceptNewCertificate = false;

    bool json = false;
    bool quiet = false;      // -q: results and errors only
    bool verbose = false;    // -v: the protocol's steps on standard error
    bool reconnect = false;  // listen: a lost connection is tried again
    bool resume = false;     // put: ask the server to continue its partial copy
    bool recursive = false;  // get -r, put -r: the whole folder
    // The longest the client waits for any one answer of the server.
    std::chrono::milliseconds timeout{30000};
    bool timeoutGiven = false;  // a transfer then also gives up after this long of silence
    // get, put: the longest wait in the server's queue; none waits as long as it takes.
    std::optional<std::chrono::milliseconds> queueTimeout;

    Command command = Command::Info;
    std::string commandName;
    uint16_t userId = 0;              // msg, whois, kick, ban, chat-create
    std::string text;                 // chat, msg, post and article text, or the new nick (UTF-8)
    std::optional<uint16_t> newIcon;  // nick NICK [ICON]
    std::chrono::milliseconds listenFor{0};  // listen; chat-create (0: until input ends)
    // File commands: paths as given, levels separated by "/". News commands: the news path.
    std::string path;
    std::string destination;  // mv DESTFOLDER
    std::string subject;      // article-post
    uint16_t articleId = 0;   // article, article-rm
    uint16_t replyTo = 0;     // article-post REPLY-ID (0: a new thread)
    std::string localPath;    // get LOCALDIR (empty: the current folder), put LOCALFILE
    // account, account-set, account-new, account-rm: the account's login; set and new: what to
    // change. The password comes from the environment only ("" removes it).
    std::string account;
    std::optional<std::string> accountName;
    std::optional<std::string> accountPassword;
    std::vector<int> allow, deny;  // AccessBits::Bit numbers
};
