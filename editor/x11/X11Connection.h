// The editors' own X server connections: opened and closed one at a time, their errors trapped.
#pragma once

#include <X11/Xlib.h>

// Xlib's default error handler ends the process, and a host may destroy its window before it
// closes the editor or pass a window id that is not one. While a connection opened here is
// open, protocol errors on it are recorded for the editor instead; errors on the host's own
// connections still reach the handler that was installed before ours. Any thread.
namespace X11Connection {

// A new connection to the server named by the environment; null when there is none.
Display* Open();
// Closes a connection from Open and forgets its recorded errors.
void Close(Display* display);
// The first error code recorded on `display` since the last call; 0 when none was.
int TakeError(Display* display);

} // namespace X11Connection
