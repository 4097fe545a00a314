#include "RunForm.h"

#include "FailureReporter.h"
#include "Form1.h"

#include <QApplication>

int RunForm(Form1& form)
{
    if (!form.load()) {
        return FailureReporter::PortFailureStatus;
    }
    form.show();
    return QApplication::exec();
}
