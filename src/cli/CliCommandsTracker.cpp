// The tracker command: asks one tracker, or every tracker of the settings at once, for the
// servers it lists. No Hotline server is involved.

#include "cli/CliCommands.h"
#include "cli/CliPrinter.h"
#include "cli/CliText.h"
#include "engine/TrackerList.h"
#include "store/HPrefs.h"

#include <future>

// Asks all trackers at once but reports them in the order of the settings. Port 0 means that no
// tracker was named. One answer is enough for exit status 0, however many others failed; if none
// answers, the status is that of a failed connection.
int CliCommands::Tracker(const HPrefs& prefs)
{
    std::vector<hl::TrackerClient::Address> trackers;
    if (m_options.port == 0) {
        trackers = hl::TrackerList::Load(prefs);
        if (trackers.empty()) {
            Complain("no trackers in the settings; name one: tracker HOST[:PORT]");
            return 1;
        }
    } else {
        trackers.push_back({m_options.host, m_options.port});
    }

    hl::TrackerClient::Options options;
    // The timeout bounds the connection and each silence, and four times it bounds the whole
    // fetch: with 10 seconds given, a tracker that keeps sending slowly is cut off after 40.
    options.connect = m_options.timeout;
    options.silence = m_options.timeout;
    options.total = m_options.timeout * 4;
    options.firewall = hl::TrackerList::Firewall(prefs);

    // Sized once, before a task starts, because the tasks hold references into it. It is also
    // declared before the futures: these are destroyed first, and their destructors wait for
    // running tasks.
    std::vector<hl::TrackerClient> clients(trackers.size());
    std::vector<std::future<hl::TrackerClient::Result>> fetches;
    for (size_t i = 0; i < trackers.size(); ++i) {
        Step("asking the tracker " + hl::TrackerClient::FormatAddress(trackers[i]));
        fetches.push_back(std::async(std::launch::async,
                                     [&, i] { return clients[i].Fetch(trackers[i], options); }));
    }

    CliPrinter printer(m_out, m_options.json, CliText(m_encoding));
    printer.TrackerListHeader();
    bool answered = false;
    for (size_t i = 0; i < trackers.size(); ++i) {
        const std::string name = hl::TrackerClient::FormatAddress(trackers[i]);
        // Blocks until this tracker is done; later ones go on fetching meanwhile.
        const hl::TrackerClient::Result result = fetches[i].get();
        for (const hl::TrackerServer& server : result.servers) printer.TrackerServer(name, server);
        if (result.ok) {
            answered = true;
            Step("tracker " + name + ": " + std::to_string(result.servers.size()) + " servers");
            if (!result.note.empty()) Note("tracker " + name + ": " + result.note);
        } else {
            // What arrived before the failure is shown, but the tracker did not answer.
            Complain("tracker " + name + ": " + result.error);
        }
    }
    return answered ? 0 : int(CliTable::Exit::Connect);
}
