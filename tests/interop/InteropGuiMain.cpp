// The desktop program's interop cases: one QApplication, offscreen unless told otherwise. When
// peers.env names no server every case skips with its reason, and the run says so to CTest.

#include "InteropGuiPeers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    if (data.isValid()) qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && !guiinterop::AnyPeerNamed()) {
        std::printf("interop GUI cases skipped: %s\n", guiinterop::kHowToRun);
        return guiinterop::kSkipped;
    }
    return result;
}
