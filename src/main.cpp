#include "app/HApp.h"
#include "app/SingleInstance.h"
#include "app/Translations.h"
#include "widgets/Pictures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstring>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// A desktop without a sound server is normal; the sound player stays silent on its own.
void MessageFilter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("PulseAudioService:"))) return;
    g_defaultHandler(type, context, text);
}

void Describe(QCommandLineParser& parser)
{
    QCoreApplication::setApplicationName(QStringLiteral("kobaltrine"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOB_VERSION_STRING));
    parser.setApplicationDescription(
        QStringLiteral("A client for Hotline servers: chat, messages, news, files and transfers."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("address"),
        QStringLiteral("A hotline://[login[:password]@]host[:port]/ address or a bookmark file "
                       "to connect to at start."),
        QStringLiteral("[address|bookmark]"));
}

// --help and --version answer on a terminal without a display.
bool AsksForTextOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
        if (std::strcmp(argv[i], "--") == 0) break;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (AsksForTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        Describe(parser);
        parser.process(core);  // prints and ends the program
        return 0;
    }

    g_defaultHandler = qInstallMessageHandler(MessageFilter);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kobaltrine"));
    // No display name: the platform would append it to every window title ("Connect —
    // Kobaltrine"), and the windows carry the program's own titles.
    QApplication::setApplicationVersion(QStringLiteral(KOB_VERSION_STRING));
    QApplication::setDesktopFileName(QString::fromLatin1(SingleInstance::kServiceName));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(Pictures::Icon("APP:KOBALTRINE"));
    Translations::Install(qapp);

    QCommandLineParser parser;
    Describe(parser);
    parser.process(qapp);  // an unknown option is told and ends the program

    // A desktop hands files over as file:// URIs (Exec=kobaltrine %U).
    QStringList arguments;
    for (const QString& argument : parser.positionalArguments())
        arguments << SingleInstance::FromUri(argument);

    // Asked before the settings are read: a later start must not touch them.
    SingleInstance instance;
    if (instance.Claim(arguments) == SingleInstance::Role::HandedOver) return 0;

    HApp::Options options;
    options.askFirstNick = true;
    HApp app(options);
    app.Start(arguments);
    instance.SetOpener([&app](const QStringList& later) { app.OpenFromLaterStart(later); });
    return QApplication::exec();
}
