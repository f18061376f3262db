#include "engine/TrackerList.h"

#include "store/HPrefs.h"

#include <sstream>

namespace hl {

std::vector<TrackerClient::Address> TrackerList::Load(const HPrefs& prefs)
{
    std::vector<TrackerClient::Address> trackers;
    std::istringstream lines(prefs.GetString(kKey));
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        if (auto address = TrackerClient::ParseAddress(std::string_view(line).substr(start)))
            trackers.push_back(std::move(*address));
    }
    return trackers;
}

void TrackerList::Store(HPrefs& prefs, const std::vector<TrackerClient::Address>& trackers)
{
    std::string text;
    for (const auto& tracker : trackers) {
        if (!text.empty()) text += '\n';
        text += TrackerClient::FormatAddress(tracker);
    }
    prefs.SetData(kKey, text);
}

std::optional<Socks5Connector::Settings> TrackerList::Firewall(const HPrefs& prefs)
{
    if (!prefs.GetBool("sock5")) return std::nullopt;
    Socks5Connector::Settings firewall;
    firewall.firewall = prefs.GetString("firewall");
    firewall.firewallPort = prefs.GetInt32("firewall_port");
    firewall.auth = prefs.GetBool("auth");
    firewall.user = prefs.GetString("firewall_user");
    firewall.password = prefs.GetString("firewall_password");
    return firewall;
}

}  // namespace hl
