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

} // namespace

void MessageBoxReporter::portFailed(QWidget* window, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox::critical(window, boxTitle(window, "port failure"), message);
    // Outside the event loop (the failure came before the window was shown) this only marks
    // the loop as ended; the caller then returns PortFailureStatus itself.
    QCoreApplication::exit(PortFailureStatus);
}

void MessageBoxReporter::conversionFailed(QWidget* window, const QString& message)
{
    QMessageBox::warning(window, boxTitle(window, "input error"), message);
}
