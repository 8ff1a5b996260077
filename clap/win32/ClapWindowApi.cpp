// The CLAP editor on Windows: a child of the host's HWND, served by the host's message loop.
#include "ClapWindowApi.h"

const char* ClapWindowApi() {
    return CLAP_WINDOW_API_WIN32;
}

void* ClapParentHandle(const clap_window& window) {
    return window.win32;
}

bool ClapEditorWantsHostLoop() {
    return false;
}
