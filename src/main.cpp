#include "app/HApp.h"
#include "widgets/Pictures.h"

#include <QApplication>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// A desktop without a sound server is normal; the sound player stays silent on its own.
void MessageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("PulseAudioService:"))) return;
    g_defaultHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv)
{
    g_defaultHandler = qInstallMessageHandler(MessageFilter);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kobaltrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kobaltrine"));
    QApplication::setApplicationVersion(QStringLiteral(KOB_VERSION_STRING));
    QApplication::setDesktopFileName(QStringLiteral("kobaltrine"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(Pictures::Icon("APP:KOBALTRINE"));

    HApp app;
    app.Start(QApplication::arguments().mid(1));
    return QApplication::exec();
}
