#pragma once

#include "app/Translations.h"

#include <QCoreApplication>
#include <QList>
#include <QLocale>
#include <QTranslator>

// The program's translation for `locale` while it lives; the translators it added go with it,
// so the next test sees the language it had before.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QLocale& locale)
        : m_before(qApp->findChildren<QTranslator*>()),
          m_found(Translations::Install(*qApp, locale))
    {
    }
    ~ScopedLanguage()
    {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            if (m_before.contains(t)) continue;
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    // The language found for the program's own texts, empty when it speaks English.
    const QString& Found() const { return m_found; }

private:
    QList<QTranslator*> m_before;
    QString m_found;
};
