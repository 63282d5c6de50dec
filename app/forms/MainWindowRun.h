// The program's run once its application object exists.
#pragma once

class QApplication;

// Makes the main window, shows it and runs the event loop; the program's exit code. An error
// that escapes the window's making is shown with its own message, and the code is 1.
int RunMainWindow(QApplication& application);
