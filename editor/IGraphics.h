// The editor object of one plug-in instance: controls, drawing surface, painting and gestures.
#pragma once

class IPluginBase;

// The plug-in reaches its editor only through the virtual operations below, so the
// host-independent framework links without the editor.
class IGraphics {
public:
    IGraphics(IPluginBase* plugin, int width, int height, int frameRate);
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // Shows a parameter's value in every control bound to it; runs with stateLock held.
    virtual void SetControlsFromParam(int index, double value, bool isNormalized);
    // Creates the width x height off-screen surface; called once by AttachEditor.
    virtual void CreateSurface();
    // Opens the window inside the host's window `parent`; null when no window opened.
    virtual void* OpenEditorWindow(void* parent) = 0;
    virtual void CloseEditorWindow() = 0;

    int Width() const { return width; }
    int Height() const { return height; }

protected:
    IPluginBase* plugin;
    int width;
    int height;
    int frameRate;
};
