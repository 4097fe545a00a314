#pragma once

#include "FailureReporter.h"

#include <QStringList>

// Keeps what Form1 reports instead of showing it, so that no modal box stops a test.
class RecordingReporter final : public FailureReporter {
public:
    void portFailed(QWidget*, const QString& message) override { m_portFailures << message; }
    void conversionFailed(QWidget*, const QString& message) override
    {
        m_conversionFailures << message;
    }

    QStringList m_portFailures{};
    QStringList m_conversionFailures{};
};
