#pragma once

#include "cli/CliText.h"
#include "engine/WireName.h"

#include <string>
#include <string_view>
#include <vector>

// Remote file paths as people type them ("Uploads/Music/song.mp3", levels separated by "/")
// and as the engine takes them (each level in the wire encoding, joined by backslashes).
class CliPath {
public:
    static constexpr char kRemoteSeparator = '\\';

    // The levels of a typed path; empty levels are dropped, so "/a//b/" is a, b and "/" is the
    // root (no levels).
    static std::vector<std::string> Levels(std::string_view path);
    // False when a level holds a backslash, which a remote path cannot carry inside a name.
    static bool IsValid(std::string_view path);
    // False when a level's wire form holds a backslash byte (Shift_JIS has it inside some
    // characters): the engine would cut that name in two and ask for another path.
    static bool IsSendable(std::string_view path, const CliText& text);
    // The engine's form of the levels.
    static std::string ToRemote(const std::vector<std::string>& levels, const CliText& text);
    static std::string ToRemote(std::string_view path, const CliText& text);
    // The levels as typed, for a command: the engine gives them the server's encoding.
    static hl::WirePath Typed(const std::vector<std::string>& levels);
    static hl::WirePath Typed(std::string_view path) { return Typed(Levels(path)); }
};
