// A tracker on loopback for trying the clients by hand: lists COUNT made-up servers, or lies
// about them as QUIRK says.
//   kobaltrine-fake-tracker [--port PORT] [--servers COUNT]
//       [--quirk never-answers|never-closes|count-too-large|endless-records|endless-batches|
//                trickles]

#include "FakeTracker.h"

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

// Options are taken as flag and value pairs, then the tracker is built and started, and its
// address is printed only once Start has succeeded. The exit status is 2 for an unknown quirk and
// 1 if the port cannot be opened.
int main(int argc, char** argv)
{
    uint16_t port = 5498;
    size_t count = 25;
    using Quirk = kobtest::FakeTracker::Quirk;
    Quirk quirk = Quirk::None;
    const std::pair<const char*, Quirk> quirks[] = {
        {"never-answers", Quirk::NeverAnswers},     {"never-closes", Quirk::NeverCloses},
        {"count-too-large", Quirk::CountTooLarge},  {"endless-records", Quirk::EndlessRecords},
        {"endless-batches", Quirk::EndlessBatches}, {"trickles", Quirk::Trickles},
    };
    // The bound i + 1 < argc guarantees that argv[i + 1] exists, so a last flag without a value is
    // ignored. An unknown flag is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = uint16_t(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--servers") == 0) {
            count = size_t(std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--quirk") == 0) {
            bool known = false;
            for (const auto& [name, value] : quirks) {
                if (std::strcmp(argv[i + 1], name) == 0) {
                    quirk = value;
                    known = true;
                }
            }
            // A misspelt quirk ends the run, as otherwise the tracker would start with Quirk::None
            // and seem to behave well.
            if (!known) {
                std::cerr << "unknown quirk " << argv[i + 1] << "\n";
                return 2;
            }
        }
    }
    kobtest::FakeTracker tracker({kobtest::FakeTracker::Servers(count), 50, quirk});
    if (!tracker.Start(port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // std::endl flushes, so the line shows before pause() blocks, even through a pipe.
    std::cout << "tracker on 127.0.0.1:" << tracker.Port() << " with " << count << " servers"
              << std::endl;
    // Sleeps until a signal arrives; returning from main would destroy the tracker.
    pause();
    return 0;
}
