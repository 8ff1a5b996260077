// The platform's side of the CLAP editor: which window API it embeds in, and how it is driven.
#pragma once

#include "ClapAbi.h"

// "x11" on Linux, "win32" on Windows.
const char* ClapWindowApi();
// The host's window as the core's OpenEditor takes it: an XID or an HWND.
void* ClapParentHandle(const clap_window& window);
// True where the editor's events must come through the host's timer or descriptor when the host
// offers them (X11, which has no shared loop); on Windows the host's message loop serves the
// window anyway.
bool ClapEditorWantsHostLoop();
