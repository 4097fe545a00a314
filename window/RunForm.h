#pragma once

class Form1;

// The program's run: the window's load step, then the window and the event loop. Gives the
// exit status: 0 once the window is closed, FailureReporter::PortFailureStatus when a port
// failure ended the run (before the window showed, if it was the load step that failed).
int RunForm(Form1& form);
