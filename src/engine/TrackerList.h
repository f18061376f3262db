#pragma once

// The trackers the user asks for servers, and the firewall to reach them through, as the
// settings hold them.

#include "engine/Socks5Connector.h"
#include "engine/TrackerClient.h"

#include <optional>
#include <string>
#include <vector>

class HPrefs;

namespace hl {

class TrackerList {
public:
    static constexpr const char* kKey = "trackers";

    // The entries of "trackers" that parse, in order; unreadable lines are left out.
    static std::vector<TrackerClient::Address> Load(const HPrefs& prefs);
    static void Store(HPrefs& prefs, const std::vector<TrackerClient::Address>& trackers);
    // The SOCKS5 firewall of the settings, when "sock5" is on.
    static std::optional<Socks5Connector::Settings> Firewall(const HPrefs& prefs);
};

}  // namespace hl
