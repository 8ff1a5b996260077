// The editor's Win32 window: a borderless child of the host's window, its timer and its input.
#pragma once

#include "IGraphics.h"

#include <windows.h>

// Opens the editor inside the window a host passes, repaints the dirty controls from a timer,
// turns mouse and key messages into the core's gestures and passes every key on to the host.
// Images come from the core's LoadPngResource, which reads the "PNG" resources of this module.
//
// Everything here runs on the thread that opened the window: the host's main thread opens and
// closes it (with stateLock held or not), and the window procedure with its timer and input
// runs on that same thread, fed by the host's message loop whatever the plug-in format. The
// timer and WM_PAINT collect, paint and copy without stateLock; a gesture takes it in the core
// only for the step that changes a control.
class IGraphicsWin : public IGraphics {
public:
    IGraphicsWin(IPluginBase* plugin, int width, int height, int frameRate);
    ~IGraphicsWin() override; // closes the window first if it is open

    // Called by PaintRegion inside WM_PAINT: copies `region` of the surface to the window.
    bool PresentRegion(const IPixelRect& region) override;
    // Host main thread: opens the window and its surface inside `parent` (an HWND) and returns
    // it, or null. Re-opening while open keeps the place and size the host gave.
    void* OpenEditorWindow(void* parent) override;
    // Host main thread, WM_CLOSE, a re-open and the destructor: destroys the window, frees the
    // surface and ends a gesture it cut off; controls and values stay.
    void CloseEditorWindow() override;
    void* NativeWindow() const override; // the open window's HWND, or null
    // The messages always come through the host's loop: there is no descriptor (-1) and
    // nothing to run, whatever the host asks for.
    void SetHostRunsEvents(bool hostRuns) override;
    int EventDescriptor() const override;
    void RunHostEvents() override;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnTimer(WPARAM timerId);
    void OnButtonDown(WPARAM wParam, LPARAM lParam);
    void OnButtonUp(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT ForwardKeyToHost(UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE moduleHandle;
    HWND window = nullptr;
    HWND hostParent = nullptr;
};
