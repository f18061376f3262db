#include "app/HApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kobaltrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kobaltrine"));
    QApplication::setApplicationVersion(QStringLiteral(KOB_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("kobaltrine"));
    QApplication::setQuitOnLastWindowClosed(false);

    HApp app;
    app.Start();
    return QApplication::exec();
}
