#pragma once

#include "FailureReporter.h"

#include <QCoreApplication>

// The program's own reporting: a port failure shows a critical message box, writes the same
// text to standard error and ends the event loop with PortFailureStatus; a conversion failure
// shows a warning box and the program goes on.
class MessageBoxReporter final : public FailureReporter {
    Q_DECLARE_TR_FUNCTIONS(MessageBoxReporter)

public:
    void portFailed(QWidget* window, const QString& message) override;
    void conversionFailed(QWidget* window, const QString& message) override;
};
