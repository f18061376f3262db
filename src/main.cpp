#include "app/HApp.h"
#include "widgets/Pictures.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kobaltrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kobaltrine"));
    QApplication::setApplicationVersion(QStringLiteral(KOB_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("kobaltrine"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(Pictures::Icon("APP:KOBALTRINE"));

    HApp app;
    app.Start();
    return QApplication::exec();
}
