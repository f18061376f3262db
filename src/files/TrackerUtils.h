#pragma once

#include <QString>

// Requests to the desktop's file manager.
namespace TrackerUtils {

// Shows a folder in the file manager (creating it first when it does not exist yet); false
// when the desktop has nothing that opens folders.
bool OpenFolder(const QString& path);
// Moves a file or folder to the desktop's trash; false (and the file left alone) when there is
// no trash on that file system. trashedPath receives where it went, when given.
bool MoveToTrash(const QString& path, QString* trashedPath = nullptr);

}  // namespace TrackerUtils
