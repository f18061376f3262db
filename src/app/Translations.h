#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// The program's own texts and Qt's (the standard buttons of the dialogs) in the user's
// language. The program's are built in (":/translations"); Qt's come from the system's Qt.
namespace Translations {

// Installs both for `locale` (the system's by default: LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
// A language without a translation gets the sources' English, with its plural forms.
// Returns the language found for the program's own texts, empty when it speaks English.

QString Install(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace Translations
