#pragma once

#include "kit/Message.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a bookmark holds: enough to connect to one server.
struct Bookmark {
    std::string address;
    std::string login;
    std::string password;
    uint16_t port = 5500;
    bool tls = false;         // connect over TLS (files from before it: plain)
    bool keepHistory = true;  // log this server's chat to the history files
    bool operator==(const Bookmark&) const = default;
};

// Bookmark files: one flattened message per server, in the bookmark folder, named after the
// bookmark. Also the hotline:// address form used to hand a server around.
class BookmarkFile {
public:
    static constexpr uint16_t kDefaultPort = 5500;
    // Where servers that offer TLS listen by convention: the port of a hotlines:// address
    // that names none.
    static constexpr uint16_t kDefaultTlsPort = 5600;
    static constexpr const char* kMimeType = "text/hotline-bookmarks";
    static constexpr const char* kBadBookmarkText = "Bad bookmark file...";
    static constexpr const char* kBadPortText = "The port must be a number from 1 to 65535.";

    // BadPort: a bookmark whose port is 0, which no server listens on.
    enum class LoadStatus { Ok, CannotOpen, Bad, BadPort };

    // A port a server can listen on: 1 to 65535.
    static bool IsPort(long value) { return value >= 1 && value <= 65535; }

    // Writes (or replaces) the bookmark `name`, creating the folder on the first save. The file
    // is private to its owner and written whole or not at all. False with *error set when the
    // name would leave the folder or the file cannot be written.
    static bool Save(const std::filesystem::path& folder, std::string_view name,
                     const Bookmark& bookmark, std::string* error = nullptr);

    // Deletes the bookmark `name`; false with *error set when the name would leave the folder
    // or the file cannot be removed.
    static bool Remove(const std::filesystem::path& folder, std::string_view name,
                       std::string* error = nullptr);

    // Reads a bookmark file. CannotOpen: no such file or unreadable. Bad: not a bookmark (no
    // text "address" or no int16 "port"); missing login and password read as empty, a missing
    // "tls" as plain and a missing "keep_history" as kept.
    static LoadStatus Load(const std::filesystem::path& file, Bookmark* out);

    // The bookmark names in the folder, in the order the folder lists them (not sorted);
    // hidden entries are left out. An absent folder lists nothing.
    static std::vector<std::string> List(const std::filesystem::path& folder);

    // Empty when the name is fine, else the reason it is refused.
    static std::string CheckName(std::string_view name);

    static kit::Message ToMessage(const Bookmark& bookmark);
    static std::optional<Bookmark> FromMessage(const kit::Message& message);

    // hotline://[login[:password]@]host[:port][/], with percent-encoding; IPv6 hosts in
    // brackets. hotlines:// is the same over TLS, on port 5600 unless one is given. nullopt for
    // anything else; with a port of 0 or above 65535 *portError (when given) is set to
    // kBadPortText.
    // The keyring (Secret Service) keeps passwords under this service with PasswordKey as the
    // key, so that the desktop program and the terminal client find the same entry: one per
    // login on a server, whichever bookmark or address names it.
    static constexpr const char* kPasswordService = "org.kobaltrine.Kobaltrine";
    static std::string PasswordKey(std::string_view address, uint16_t port, std::string_view login);

    static std::optional<Bookmark> ParseUrl(std::string_view url, std::string* portError = nullptr);
    static std::string FormatUrl(const Bookmark& bookmark);
};
