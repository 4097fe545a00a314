#include "MessageBoxReporter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

QString boxTitle(const QWidget* window, const char* what)
{
    const QString program = window != nullptr ? window->windowTitle() : QString("lpt-test");
    return program + ": " + what;
}

// An application-modal box with one OK button. Its text is shown as typed: a message that
// carries the user's input or a setting's value must not be read as markup.
void showBox(QMessageBox::Icon icon, QWidget* window, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

void MessageBoxReporter::portFailed(QWidget* window, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    showBox(QMessageBox::Critical, window, boxTitle(window, "port failure"), message);
    // Outside the event loop (the failure came before the window was shown) this only marks
    // the loop as ended; the caller then returns PortFailureStatus itself.
    QCoreApplication::exit(PortFailureStatus);
}

void MessageBoxReporter::conversionFailed(QWidget* window, const QString& message)
{
    showBox(QMessageBox::Warning, window, boxTitle(window, "input error"), message);
}
