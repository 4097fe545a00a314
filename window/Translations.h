#pragma once

#include <QString>

class QCoreApplication;

// The program's texts in the user's language: the locale's LANGUAGE, LC_ALL, LC_MESSAGES, LANG,
// in that order. English where the program has no translation for the language, and where the
// C library has no locale for messages (the locale "C", or one that is not installed), since
// the port library then speaks English too. The window's title and captions are not
// translated.

// A text of the program in the user's language, also before the application exists (the texts
// the program prints before its toolkit starts). The C library's locale must be set from the
// environment first (setlocale(LC_ALL, "")). The translations are built into the program: no
// file is read.
QString Translated(const char* context, const char* text);

// Installs the program's translation into the application, and Qt's for the same language
// (the buttons of the message boxes).
void InstallTranslations(QCoreApplication& application);
