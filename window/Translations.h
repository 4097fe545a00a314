#pragma once

class QCoreApplication;

// Installs the translations of the user's language (the locale's LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, in that order): the program's own texts, and Qt's for the same language (the buttons of
// the message boxes). Where the program has no translation for the language, or the C library
// has no locale for messages (so that the port library speaks English), everything stays
// English. The window's title and captions are not translated. Call it once the application
// exists, which sets the C library's locale.
void InstallTranslations(QCoreApplication& application);
