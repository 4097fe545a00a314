#include "MessageBoxReporter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// The window's title, which is the same in every language; "lpt-test" without a window.
QString programName(const QWidget* window)
{
    return window != nullptr ? window->windowTitle() : QString("lpt-test");
}

} // namespace

void MessageBoxReporter::portFailed(QWidget* window, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox::critical(window, tr("%1: port failure").arg(programName(window)), message);
    // Outside the event loop (the failure came before the window was shown) this only marks
    // the loop as ended; the caller then returns PortFailureStatus itself.
    QCoreApplication::exit(PortFailureStatus);
}

void MessageBoxReporter::conversionFailed(QWidget* window, const QString& message)
{
    QMessageBox::warning(window, tr("%1: input error").arg(programName(window)), message);
}
