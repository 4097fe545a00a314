#pragma once

class QCoreApplication;

// Installs the translations of the user's language (the locale's LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, in that order): the program's own texts, and Qt's for the same language (the buttons of
// the message boxes). Where the program has no translation for the language, everything stays
// English. The window's title and captions are not translated.
void InstallTranslations(QCoreApplication& application);
