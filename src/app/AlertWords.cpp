#include "app/AlertWords.h"

#include "engine/AlertReason.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("AlertWords", text);
}

}  // namespace

AlertWords AlertWords::Of(const kit::Alert& alert)
{
    const QString said = QString::fromStdString(alert.text);
    AlertWords words{QString::fromStdString(alert.title), said, QString()};
    // A frame around the server's own words, which are shown as they came.
    auto framed = [&](const char* title, const char* frame, const QString& server) {
        words.title = Tr(title);
        words.text =
            server.isEmpty() ? Tr(frame).arg(Tr("(no reason given)")) : Tr(frame).arg(server);
    };
    // The program's words; the engine's account of the case goes below them.
    auto worded = [&](const char* title, const char* text) {
        words.title = Tr(title);
        words.text = Tr(text);
        words.details = said;
    };
    switch (hl::AlertReason(alert.reason)) {
        case hl::AlertReason::Other:
            break;
        case hl::AlertReason::LoginRefused:
            framed(QT_TRANSLATE_NOOP("AlertWords", "Login Refused"),
                   QT_TRANSLATE_NOOP("AlertWords", "The server refused the login:\n\n%1"), said);
            break;
        case hl::AlertReason::ServerRefused:
            framed(QT_TRANSLATE_NOOP("AlertWords", "Error"),
                   QT_TRANSLATE_NOOP("AlertWords", "The server answered:\n\n%1"), said);
            break;
        case hl::AlertReason::ServerQuit: {
            // The engine's first line is its own lead-in; the rest is the server's.
            const qsizetype cut = said.indexOf(QLatin1Char('\n'));
            framed(QT_TRANSLATE_NOOP("AlertWords", "Message"),
                   QT_TRANSLATE_NOOP("AlertWords", "The server will stop its services:\n\n%1"),
                   cut < 0 ? QString() : said.mid(cut + 1));
            break;
        }
        case hl::AlertReason::CannotConnect:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Error"),
                   QT_TRANSLATE_NOOP("AlertWords", "Could not connect to the server."));
            break;
        case hl::AlertReason::TlsFailed:
            worded(QT_TRANSLATE_NOOP("AlertWords", "TLS Error"),
                   QT_TRANSLATE_NOOP("AlertWords",
                                     "The secure connection to the server could not be made."));
            break;
        case hl::AlertReason::CertificateChanged:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Certificate changed!"),
                   QT_TRANSLATE_NOOP("AlertWords",
                                     "The server's certificate is not the one trusted before. "
                                     "The connection was not made."));
            break;
        case hl::AlertReason::ConnectionLost:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Connection Lost"),
                   QT_TRANSLATE_NOOP("AlertWords", "The connection to the server was closed."));
            break;
        case hl::AlertReason::NoAnswer:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Error"),
                   QT_TRANSLATE_NOOP("AlertWords", "The server did not answer a request in time."));
            break;
        case hl::AlertReason::RequestUnsent:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Error"),
                   QT_TRANSLATE_NOOP("AlertWords", "The request could not be sent."));
            break;
        case hl::AlertReason::TransferFailed:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Transfer Failed"),
                   QT_TRANSLATE_NOOP("AlertWords", "A download or upload failed."));
            break;
        case hl::AlertReason::ProxyFailed:
            worded(QT_TRANSLATE_NOOP("AlertWords", "SOCKS5 Error"),
                   QT_TRANSLATE_NOOP("AlertWords",
                                     "The connection through the SOCKS5 proxy could not be made."));
            break;
        case hl::AlertReason::CertificateNotKept:
            worded(QT_TRANSLATE_NOOP("AlertWords", "Error"),
                   QT_TRANSLATE_NOOP("AlertWords",
                                     "The server's certificate could not be kept; the next "
                                     "connection will ask again."));
            break;
    }
    return words;
}
