#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstring>

void InstallTranslations(QCoreApplication& application)
{
    // The port library's messages follow the C library's locale, which the application has set
    // from the environment: where that is "C" (so also where the locale asked for is not
    // installed), its messages stay English, and so does everything else.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
        std::strcmp(messages, "POSIX") == 0) {
        return;
    }
    // The program's translations are built into it; Qt's come with Qt.
    auto* own = new QTranslator(&application);
    if (!own->load(QLocale(), "lpt-test", "_", ":/i18n")) {
        delete own;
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
