// The interop suite runs only against servers that peers.env names; without them it says how
// to run it, once, and counts as skipped.

#include "InteropFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!kobtest::PeersNamed()) {
        std::printf(
            "interop suite skipped: no servers named; run ../shared/peers/start.sh DIR and "
            "source DIR/peers.env first, or let ./scripts/test.sh do it\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
