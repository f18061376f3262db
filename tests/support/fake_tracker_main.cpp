// A tracker on loopback for trying the clients by hand: lists COUNT made-up servers.
//   kobaltrine-fake-tracker [--port PORT] [--servers COUNT]

#include "FakeTracker.h"

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    uint16_t port = 5498;
    size_t count = 25;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = uint16_t(std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--servers") == 0)
            count = size_t(std::atoi(argv[i + 1]));
    }
    kobtest::FakeTracker tracker(
        {kobtest::FakeTracker::Servers(count), 50, kobtest::FakeTracker::Quirk::None});
    if (!tracker.Start(port)) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "tracker on 127.0.0.1:" << tracker.Port() << " with " << count << " servers"
              << std::endl;
    pause();
    return 0;
}
