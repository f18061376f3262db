#include "files/TrackerUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace TrackerUtils {

bool OpenFolder(const QString& path)
{
    if (path.isEmpty()) return false;
    QDir().mkpath(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool MoveToTrash(const QString& path, QString* trashedPath)
{
    QString where;
    const bool moved = QFile::moveToTrash(path, &where);
    if (moved && trashedPath) *trashedPath = where;
    return moved;
}

}  // namespace TrackerUtils
