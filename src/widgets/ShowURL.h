#pragma once

#include <QString>

// Hands a link to the user's web browser (or the desktop's handler for its scheme). Only
// http, https, ftp and file links are passed on; anything else, or a link that does not parse,
// is refused. Returns whether the desktop accepted it; nothing is expected back.
bool ShowURL(const QString& url);
