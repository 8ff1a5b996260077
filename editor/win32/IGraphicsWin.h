// The editor's Win32 window: a borderless child of the host's window, its timer and its input.
#pragma once

#include "IGraphics.h"

#include <windows.h>

// Opens the editor inside the window a host passes with effEditOpen, repaints the dirty
// controls from a timer, turns mouse and key messages into the core's gestures and passes
// every key on to the host. Images come from the core's LoadPngResource, which reads the
// "PNG" resources of this module.
//
// Everything here runs on the thread that opened the window: the host's thread for
// effEditOpen and effEditClose (stateLock held by the dispatcher), and the window procedure
// with its timer and input on that same thread. The timer and WM_PAINT collect, paint and
// copy without stateLock; a gesture takes it in the core only for the step that changes a
// control.
class IGraphicsWin : public IGraphics {
public:
    IGraphicsWin(IPluginBase* plugin, int width, int height, int frameRate);
    ~IGraphicsWin() override; // closes the window first if it is open

    // Called by PaintRegion inside WM_PAINT: copies `region` of the surface to the window.
    bool PresentRegion(const IPixelRect& region) override;
    // Called by effEditOpen with stateLock held: opens the window inside `parent` (an HWND)
    // and returns it, or null. Re-opening while open keeps the place and size the host gave.
    void* OpenEditorWindow(void* parent) override;
    // Called by effEditClose (stateLock held), WM_CLOSE, a re-open and the destructor: destroys
    // the window and ends a gesture it cut off; controls, values and the surface stay.
    void CloseEditorWindow() override;
    void* NativeWindow() const override; // the open window's HWND, or null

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
