// The UI thread's message queue. Everything the toolkit reports (clicks, selection
// changes, the close box, timers, repaint requests) is appended here as a Message;
// the window code takes them one at a time with GetMessage and DispatchMessage.
#pragma once

#include "platform/window_handle.h"

namespace vornik::platform {

// Owns the toolkit's application object. Create exactly one, on the UI thread,
// before any other platform call; destroy it last. Of the command line, the toolkit is
// handed only the program's name: arguments are ignored.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
};

// Appends a message to the queue. Safe from any thread; wakes a waiting GetMessage.
void Post(const Message& message);

// Waits until the queue holds a message that is due and pops exactly one. While there is
// none it runs the toolkit's event processing (which may append messages). A window's
// paint is due one display refresh after its last one was taken; until then other
// messages pass it. Returns false for kMsgQuit, true otherwise. UI thread only.
bool GetMessage(Message& message);

// Pops one message that is due, if there is one, without waiting (runs pending toolkit
// events first).
bool PeekMessage(Message& message);

// Hands the message to its target's dialog procedure; returns the procedure's result,
// or 0 when the target has no procedure or no longer exists. UI thread only.
intptr_t DispatchMessage(const Message& message);

// Asks for a repaint of the window: queues one kMsgPaint for it unless one is already
// queued (requests coalesce as they do on a real window system). Safe from any thread.
void Invalidate(WindowHandle window);

// Dispatches messages until the queue is empty and the toolkit has no pending events,
// paints included whether due or not, so that a test sees the end state without waiting.
// For tests, which drive the dialog by posting the messages a user's actions produce.
void ProcessPendingMessages();

}  // namespace vornik::platform
