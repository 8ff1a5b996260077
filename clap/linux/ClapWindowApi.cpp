// The CLAP editor on X11: embedded by XID, driven by the host's timer or descriptor.
#include "ClapWindowApi.h"

#include <cstdint>

const char* ClapWindowApi() {
    return CLAP_WINDOW_API_X11;
}

void* ClapParentHandle(const clap_window& window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
}

bool ClapEditorWantsHostLoop() {
    return true;
}
