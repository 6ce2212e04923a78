// Process entry: opens the main dialog and returns 0 once it is gone.
#include "platform/message_queue.h"
#include "window/main_dialog.h"

int main(int argc, char** argv) {
  vornik::platform::Application application(argc, argv);
  return vornik::RunMainWindow();
}
