// Test main for GUI tests: one QApplication for the whole program, offscreen unless told
// otherwise.
#include "app/Translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever a test leaves in the user's data (chat logs, say) goes to a folder of its own.
    QTemporaryDir data;
    if (data.isValid()) qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // Nor do they reach the user's session bus: no keyring entries, no desktop notifications.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kobaltrine-tests/bus");
    QApplication app(argc, argv);
    // The texts the tests expect are the sources' English, whatever the machine speaks.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Translations::Install(app, QLocale());

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
