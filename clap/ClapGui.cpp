// clap.gui with the host's timer and descriptor: the fixed-size editor embedded in the host's
// window, its events from the host's loop where the host offers one.
#include "ClapExtensions.h"
#include "ClapPlugin.h"
#include "ClapWindowApi.h"

#include "IPluginBase.h"

#include <cstring>

namespace {
ClapPlugin* Instance(const clap_plugin* plugin) {
    return ClapPlugin::From(plugin);
}

// The one test for window requests: floating windows, a null name and every API but the platform's
// own are refused.
bool Embeds(const char* api, bool floating) {
    return !floating && api && std::strcmp(api, ClapWindowApi()) == 0;
}
} // namespace

// The entries are matched by position, so their order must stay that of the clap_plugin_gui
// struct.
const clap_plugin_gui kClapGui = {
    [](const clap_plugin*, const char* api, bool floating) { return Embeds(api, floating); },
    [](const clap_plugin*, const char** api, bool* floating) {
        if (!api || !floating) return false;
        *api = ClapWindowApi();
        *floating = false;
        return true;
    },
    [](const clap_plugin* p, const char* api, bool floating) {
        return Instance(p)->GuiCreate(api, floating);
    },
    [](const clap_plugin* p) { Instance(p)->GuiDestroy(); },
    [](const clap_plugin*, double) { return false; }, // the editor is drawn in pixels
    [](const clap_plugin* p, uint32_t* width, uint32_t* height) {
        return Instance(p)->GuiSize(width, height);
    },
    [](const clap_plugin*) { return false; },
    [](const clap_plugin*, clap_gui_resize_hints*) { return false; },
    [](const clap_plugin*, uint32_t*, uint32_t*) { return false; },
    [](const clap_plugin* p, uint32_t width, uint32_t height) {
        // Setting a size succeeds only when it equals the one the editor already has.
        uint32_t w = 0, h = 0;
        return Instance(p)->GuiSize(&w, &h) && w == width && h == height;
    },
    [](const clap_plugin* p, const clap_window* window) {
        return Instance(p)->GuiSetParent(window);
    },
    [](const clap_plugin*, const clap_window*) { return false; }, // floating windows only
    [](const clap_plugin*, const char*) {},
    [](const clap_plugin* p) { return Instance(p)->GuiShow(); },
    [](const clap_plugin* p) { return Instance(p)->GuiHide(); },
};

// The timer id can be ignored because an instance registers at most one timer.
const clap_plugin_timer_support kClapTimers = {
    [](const clap_plugin* p, clap_id) { Instance(p)->OnEditorEvents(); },
};

const clap_plugin_posix_fd_support kClapDescriptors = {
    [](const clap_plugin* p, int, uint32_t) { Instance(p)->OnEditorEvents(); },
};

// Only records that the host wants an editor; the window itself opens in GuiSetParent, once there
// is a parent. A second create fails until GuiDestroy.
bool ClapPlugin::GuiCreate(const char* api, bool floating) {
    ExpectMainThread();
    if (guiCreated || !core->HasEditor() || !Embeds(api, floating)) return false;
    guiCreated = true;
    return true;
}

// The destructor calls this too, so it has to work when no editor was created or opened.
void ClapPlugin::GuiDestroy() {
    ExpectMainThread();
    CloseEditorWindow();
    guiCreated = false;
    parentWindow = nullptr;
}

// Needs no open window, so a host may ask before it sets a parent. The outputs are written only on
// success.
bool ClapPlugin::GuiSize(uint32_t* width, uint32_t* height) const {
    ExpectMainThread();
    int w = 0, h = 0;
    core->EditorSize(&w, &h);
    if (!width || !height || w <= 0 || h <= 0) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

bool ClapPlugin::GuiSetParent(const clap_window* window) {
    ExpectMainThread();
    if (!guiCreated || !window || !Embeds(window->api, false)) return false;
    // A host may set a parent again: the old window and its registrations go before the handle
    // they belong to is replaced.
    CloseEditorWindow();
    parentWindow = ClapParentHandle(*window);
    return OpenEditorWindow();
}

// Succeeds at once if the window is open; after GuiHide it opens a new one in the remembered
// parent, and without a parent it fails.
bool ClapPlugin::GuiShow() {
    ExpectMainThread();
    return editorOpen || (parentWindow && OpenEditorWindow());
}

// Hiding closes the window outright but keeps guiCreated and parentWindow, which GuiShow needs to
// bring it back.
bool ClapPlugin::GuiHide() {
    ExpectMainThread();
    CloseEditorWindow();
    return guiCreated;
}

void ClapPlugin::OnEditorEvents() {
    ExpectMainThread();
    // Ignores a call that arrives when the window is closed or the editor runs its own event
    // thread.
    if (editorOpen && hostRunsEditor) core->RunEditorEvents();
}

bool ClapPlugin::OpenEditorWindow() {
    // Decided before opening, because the core must be told who drives the editor's events.
    hostRunsEditor = ClapEditorWantsHostLoop() && (hostTimers || hostDescriptors);
    if (!core->OpenEditor(parentWindow, hostRunsEditor)) return false;
    editorOpen = true;
    if (!hostRunsEditor) return true;
    const int descriptor = core->EditorEventDescriptor();
    if (hostDescriptors && descriptor >= 0 &&
        hostDescriptors->register_fd(host, descriptor, CLAP_POSIX_FD_READ))
        editorDescriptor = descriptor;
    // The timer is registered even when the descriptor was taken; either one is enough to keep the
    // host's loop.
    const auto period = static_cast<uint32_t>(core->EditorTimerMilliseconds());
    // Resetting the id after a refusal keeps CloseEditorWindow from unregistering a timer that was
    // never granted.
    if (hostTimers && !hostTimers->register_timer(host, period, &editorTimer))
        editorTimer = CLAP_INVALID_ID;
    if (editorDescriptor >= 0 || editorTimer != CLAP_INVALID_ID) return true;
    // The host offered its loop but took neither: the editor runs its own thread instead.
    core->CloseEditor();
    hostRunsEditor = false;
    // The first window is already closed, so editorOpen must follow the result of this second
    // attempt.
    editorOpen = core->OpenEditor(parentWindow, false) != nullptr;
    return editorOpen;
}

void ClapPlugin::CloseEditorWindow() {
    if (!editorOpen) return;
    // Both registrations end before the core closes the editor, so the host is not left watching a
    // descriptor that is gone. A valid id or descriptor also implies that its host table is not
    // null.
    if (editorTimer != CLAP_INVALID_ID) hostTimers->unregister_timer(host, editorTimer);
    if (editorDescriptor >= 0) hostDescriptors->unregister_fd(host, editorDescriptor);
    editorTimer = CLAP_INVALID_ID;
    editorDescriptor = -1;
    core->CloseEditor();
    editorOpen = false;
}
