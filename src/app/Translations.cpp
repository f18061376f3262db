#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Translations {

QString Install(QCoreApplication& app, const QLocale& locale)
{
    // Parented to the application: they must live as long as any text is looked up.
    auto* own = new QTranslator(&app);
    const QString dir = QStringLiteral(":/translations");
    const QString name = QStringLiteral("kobaltrine");
    QString found;
    if (own->load(locale, name, QStringLiteral("_"), dir)) {
        found = own->language();
        if (found.startsWith(QLatin1String("en"))) found.clear();
        QCoreApplication::installTranslator(own);
    } else if (own->load(name + QStringLiteral("_en"), dir)) {
        // The sources' English with its plural forms ("1 user", "2 users").
        QCoreApplication::installTranslator(own);
    } else {
        delete own;
    }

    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return found;
}

}  // namespace Translations
