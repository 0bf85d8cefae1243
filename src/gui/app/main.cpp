// Vindrel: start-up. Sets the application's title and icon, creates the window and runs the
// message loop until the window is closed. Reads no command line of its own.
#include "gui/app/MainIcon.h"
#include "gui/app/Unit1.h"
#include "gui/vcl/Application.h"

int main(int argc, char** argv) {
  vindrel::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle("Vindrel");
  application.SetIcon(vindrel::MAINICON);
  application.CreateForm(vindrel::Form1);
  application.Run();
  return 0;
}
