// What differs per platform for the VST 3 face: the host window type an editor attaches to.
#pragma once

namespace kolvane_vst3 {
#if defined(_WIN32)
constexpr const char* kWindowType = "HWND";
#else
constexpr const char* kWindowType = "X11EmbedWindowID";
#endif
} // namespace kolvane_vst3
