#include "Form1.h"
#include "MessageBoxReporter.h"
#include "PortAccess.h"
#include "PortTester.h"
#include "ProgramStart.h"
#include "RunForm.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (const QString refusal = RaisedPrivilegesRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        std::fflush(stderr);
        // At once: no exit handler or static destructor of any library runs with those
        // privileges either.
        std::_Exit(StartFailureStatus);
    }
    const std::unique_ptr<QApplication> application = OpenApplication(argc, argv);
    PortAccess port;
    PortTester tester(port);
    MessageBoxReporter reporter;
    Form1 form(tester, reporter);
    return RunForm(form);
}
