#include "Form1.h"
#include "MessageBoxReporter.h"
#include "PortAccess.h"
#include "PortTester.h"
#include "RunForm.h"
#include "Translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    InstallTranslations(application);
    PortAccess port;
    PortTester tester(port);
    MessageBoxReporter reporter;
    Form1 form(tester, reporter);
    return RunForm(form);
}
