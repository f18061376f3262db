// The desktop tests run inside a session of their own: a private session bus with a keyring
// daemon on it, made before the QApplication so that everything in this process uses it.
// Exit 77 (skipped) when the programs that make it are not installed.
#include "DesktopSession.h"
#include "PrivateSession.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace kobtest {
PrivateSession* g_session = nullptr;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!kobtest::PrivateSession::ProgramsThere()) {
        std::cerr
            << "skipped: needs dbus-daemon and gnome-keyring (scripts/install-deps.sh --tests)\n";
        return 77;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kob-desktop-" + std::to_string(getpid()));
    int result = 1;
    {
        auto session = std::make_unique<kobtest::PrivateSession>(dir);
        if (!session->StartBus() || !session->StartKeyring()) {
            std::cerr << "could not start a session bus with a keyring in " << dir << "\n";
            std::filesystem::remove_all(dir);
            return 1;
        }
        kobtest::g_session = session.get();
        setenv("DBUS_SESSION_BUS_ADDRESS", session->Address().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
        kobtest::g_session = nullptr;
    }
    std::filesystem::remove_all(dir);
    return result;
}
