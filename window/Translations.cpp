#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstring>

namespace {

// The program's translation for the user's language, loaded at the first use and kept for the
// whole run; null for English.
QTranslator* programTranslation()
{
    static QTranslator* const translation = []() -> QTranslator* {
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
            std::strcmp(messages, "POSIX") == 0) {
            return nullptr;
        }
        auto* loaded = new QTranslator;
        if (!loaded->load(QLocale(), "lpt-test", "_", ":/i18n")) {
            delete loaded;
            return nullptr;
        }
        return loaded;
    }();
    return translation;
}

} // namespace

QString Translated(const char* context, const char* text)
{
    if (const QTranslator* translation = programTranslation()) {
        if (QString translated = translation->translate(context, text); !translated.isEmpty()) {
            return translated;
        }
    }
    return QString::fromUtf8(text);
}

void InstallTranslations(QCoreApplication& application)
{
    QTranslator* own = programTranslation();
    if (own == nullptr) {
        return;
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(&application);
    if (qt->load(QLocale(own->language()), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
}
