#include "widgets/ShowURL.h"

#include <QDesktopServices>
#include <QUrl>

bool ShowURL(const QString& url)
{
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid()) return false;
    const QString scheme = link.scheme().toLower();
    // Chat text is written by strangers: never hand the desktop a scheme that runs something.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
        scheme != QLatin1String("ftp") && scheme != QLatin1String("file"))
        return false;
    return QDesktopServices::openUrl(link);
}
