#pragma once

// The main window's commands by id: what each posts, what it waits for and the access bits it
// needs. Their texts, pictures and tips are for display only (HWindow.cpp).

#include "engine/AccessBits.h"

#include <cstdint>
#include <span>

enum class MainCommand : uint8_t {
    Connect,
    Disconnect,
    SendMessage,
    PrivateChat,
    UserInfo,
    Kick,
    Ban,
    News,
    Files,
    Tasks,
    Servers,
    Accounts,
    Broadcast,
    OpenDownloads,
    AddBookmark,
    EditBookmarks,
    RescanBookmarks,
    Preferences,
};

// Where a command is offered; each place has an action of its own.
enum class CommandPlace : uint8_t { Menu, Toolbar };

// What a command waits for before it is enabled.
enum class CommandNeeds : uint8_t {
    Nothing,
    Connection,    // a connection, even one whose login is not answered yet
    Login,         // a connection that is logged in
    SelectedUser,  // logged in, with a user selected in the list
};

struct MainCommandRule {
    MainCommand command;
    uint32_t what;  // the message its actions post to the window
    CommandNeeds needs;
    // Once the server has sent access bits, the command is allowed while any of these is set;
    // empty: the server cannot forbid it. The first one's reason is shown.
    std::span<const AccessBits::Bit> rights;
};

// Every command's rule (HWindowRights.cpp).
std::span<const MainCommandRule> MainCommandRules();
const MainCommandRule& RuleOf(MainCommand command);
// The rule of the command that posts `what`, or null.
const MainCommandRule* RuleOfMessage(uint32_t what);
