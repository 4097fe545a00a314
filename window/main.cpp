#include "Form1.h"
#include "MessageBoxReporter.h"
#include "PortAccess.h"
#include "PortTester.h"
#include "ProgramStart.h"
#include "RunForm.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (const QString refusal = RaisedPrivilegesRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        return StartFailureStatus;
    }
    const std::unique_ptr<QApplication> application = OpenApplication(argc, argv);
    PortAccess port;
    PortTester tester(port);
    MessageBoxReporter reporter;
    Form1 form(tester, reporter);
    return RunForm(form);
}
