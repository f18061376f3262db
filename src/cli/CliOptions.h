#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one run of the terminal client was asked to do: the server, how to log in, how to show
// what comes back, and the one command with its arguments, all checked by CliArguments.
struct CliOptions {
    enum class Command { Info, Users, Chat, Msg, Whois, Nick, Kick, Ban, Listen };

    std::string host;
    uint16_t port = 5500;

    // Unset values come from the settings store (nick, icon, encoding) or are empty (login,
    // password: a guest login).
    std::string login;
    std::string password;
    std::optional<std::string> nick;
    std::optional<uint16_t> icon;
    std::optional<int32_t> encoding;  // the stored "encoding" value of the menu label

    bool json = false;
    // The longest the client waits for any one answer of the server.
    std::chrono::milliseconds timeout{30000};

    Command command = Command::Info;
    std::string commandName;
    uint16_t userId = 0;                  // msg, whois, kick, ban
    std::string text;                     // chat and msg text, or the new nick (UTF-8)
    std::optional<uint16_t> newIcon;      // nick NICK [ICON]
    std::chrono::milliseconds listenFor{0};
};
