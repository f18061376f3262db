#pragma once

// A file or folder name as the server sent it, beside the UTF-8 text that is shown. A name
// goes back to the server as its wire bytes, never encoded again from its text: an encoding
// that cannot carry a name both ways would otherwise ask for another file.

#include <string>
#include <utility>
#include <vector>

namespace hl {

struct WireName {
    // The server's bytes; empty for a name typed here, which the engine encodes from text.
    std::string wire;
    // UTF-8, for display and local file names.
    std::string text;

    static WireName Typed(std::string text) { return WireName{std::string(), std::move(text)}; }
    bool FromServer() const { return !wire.empty(); }

    bool operator==(const WireName&) const = default;
};

// A remote path: its levels below the root, outermost first. The root has none.
using WirePath = std::vector<WireName>;

// The path one level down.
inline WirePath Child(WirePath folder, WireName name)
{
    folder.push_back(std::move(name));
    return folder;
}

// The shown form of a path, levels joined by sep ("" for the root).
inline std::string PathText(const WirePath& path, char sep)
{
    std::string text;
    for (const WireName& level : path) {
        if (!text.empty()) text += sep;
        text += level.text;
    }
    return text;
}

}  // namespace hl
