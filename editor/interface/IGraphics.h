// The editor object of one plug-in instance: controls, drawing surface, painting and gestures.
#pragma once

#include "IEditorBinding.h"
#include "IGraphicsTypes.h"

#include <cstddef>
#include <vector>

class IControl;
class IPluginBase;
class SysBitmap;

// One per plug-in instance, built during construction and alive as long as the instance; its
// drawing surface exists only while the editor is open. The framework reaches it only through
// IEditorBinding, so it links without the editor. The window layer (win32/, x11/) derives
// from it.
class IGraphics : public IEditorBinding {
public:
    IGraphics(IPluginBase* plugin, int width, int height, int frameRate);
    ~IGraphics() override; // deletes the controls last to first, then a surface still open
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // --- Called by the plug-in (IEditorBinding) ---
    void SetControlsFromParam(int index, double value, bool isNormalized) override;
    void EditorSize(int* width, int* height) const override;
    int TimerMilliseconds() const override;
    // The window operations of IEditorBinding (open, close, native window, the host's loop)
    // are the window layer's (win32/, x11/).

    // --- Window layer: implemented per platform ---
    // Shows a painted region of the surface in the window. Window thread, from PaintRegion,
    // without stateLock on both window layers; it neither takes nor needs the lock.
    virtual bool PresentRegion(const IPixelRect& region) = 0;
    // Decodes an image from the module's resources; null when missing or undecodable.
    // Construction thread, from LoadFilmstrip, without stateLock (the image cache has its own).
    virtual ImageBitmap* LoadPngResource(int id, const char* path);

    // --- The drawing surface ---
    // Only an open editor needs it: the window layer makes it when the window opens and frees
    // it when it closes; headless painting (snapshots, tests) opens one itself. Call them on the
    // thread that paints, while nothing paints. OpenSurface keeps a surface that exists, marks
    // every control dirty (a new surface holds nothing yet) and is false when no surface could
    // be made.
    bool OpenSurface();
    void CloseSurface();

    // --- Building (editor layout, construction thread) ---
    IFilmstrip LoadFilmstrip(int id, const char* path, int frameCount);
    void AddBackground(const IFilmstrip& background);
    int AddControl(IControl* control); // takes ownership; returns the list index

    // --- Drawing (window thread, never under stateLock) ---
    // Control values, paint flags, dimming and blend weights are atomics in each control, so
    // host threads change them while this runs and the audio thread never waits on a paint.
    bool BlitFrame(const IFilmstrip& strip, const IPixelRect& dest, int srcX, int srcY,
                   const IBlend* blend);
    // The bounding box of every control that needs painting; false when none does.
    bool CollectDirtyRegion(IPixelRect* region);
    // False, with nothing painted and every control still dirty, while there is no surface.
    bool PaintRegion(const IPixelRect& region);
    void MarkAllControlsDirty();

    // --- Input (window thread), positions in editor pixels ---
    // Every value a gesture sends the host lies inside one begin-edit/end-edit pair, and every
    // end-edit closes a begin-edit: the press, a double click and a wheel turn open an edit;
    // the release, the next press and the window's closing end it.
    int ControlAt(int x, int y) const;
    void HandleMouseDown(int x, int y, const IMouseFlags& flags);
    void HandleMouseUp(int x, int y, const IMouseFlags& flags);
    void HandleMouseDrag(int x, int y, const IMouseFlags& flags);
    void HandleDoubleClick(int x, int y, const IMouseFlags& flags);
    void HandleMouseWheel(int x, int y, const IMouseFlags& flags, int notches);
    bool HandleKeyDown(int x, int y, int key); // key: an IKeyCode
    // The window is closing: the gesture ends, and an edit still open gets its end-edit.
    void EndGesture();

    int Width() const { return width; }
    int Height() const { return height; }
    int FrameRate() const { return frameRate; }
    SysBitmap* Surface() const { return surface; } // null while no surface is open
    IPluginBase* Plugin() const { return plugin; }
    int ControlCount() const { return static_cast<int>(controls.size()); }
    IControl* Control(int index) const { // null outside the list
        return index >= 0 && index < ControlCount() ? controls[static_cast<size_t>(index)]
                                                    : nullptr;
    }

protected:
    std::vector<IControl*> controls;
    IPluginBase* plugin;
    IPixelRect paintRegion;
    SysBitmap* surface = nullptr;
    int width;
    int height;
    int frameRate;
    int captureIndex = -1;
    int lastMouseX = 0;
    int lastMouseY = 0;
    IControl* keyCatcher = nullptr;

private:
    // The host has a begin-edit for parameter editParam and not yet its end-edit (-1: none).
    void BeginEdit(int paramIndex);
    void EndEdit();
    int editParam = -1;
    // Each parameter's controls in list order, so that a value reaches them without a search.
    std::vector<std::vector<IControl*>> controlsByParam;
};

// The window layer of this platform (win32/ or x11/) makes the editor object.
IGraphics* CreatePlatformGraphics(IPluginBase* plugin, int width, int height, int frameRate);
