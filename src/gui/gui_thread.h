// The window's thread and the core's main thread. Qt's event loop owns the
// process's first thread; the core's task queue (MainThread) runs on a
// thread of its own beside it, as it does headless. The two meet only here:
// the core's views and notices post their changes to the window's thread,
// and the window's controls post their commands to the core's queue, so
// neither ever waits for the other.
#pragma once

#include <functional>

#include "net/main_thread.h"

namespace qmx::gui {

// Whether the program should open its windows: a display is there (an X or
// Wayland session, or a Qt platform named in QT_QPA_PLATFORM) and
// QMX_HEADLESS is not set to 1.
bool WindowsWanted();

// Runs `task` on the window's thread (from any thread, also that one) once
// the event loop gets to it. Dropped when the application has gone.
void PostToGui(std::function<void()> task);

// Runs the core's queue on its own thread and Qt's event loop on this one,
// until the queue quits; then the event loop ends too. The application must
// exist.
void RunBesideEventLoop(MainThread& main_thread);

}  // namespace qmx::gui
