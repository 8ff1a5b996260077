// The graphics core: image loading, the control list, value binding, dirty regions, painting.
#include "IGraphics.h"

#include "BitmapCache.h"
#include "Blit.h"
#include "IBitmapControl.h"
#include "IPluginBase.h"
#include "PngResource.h"
#include "SysBitmap.h"

#include <algorithm>
#include <new>

IGraphics::IGraphics(IPluginBase* owner, int editorWidth, int editorHeight, int rate)
    : plugin(owner), width(editorWidth), height(editorHeight), frameRate(rate) {}

IGraphics::~IGraphics() {
    // The editor owns its controls and deletes them last added first; the images they show belong
    // to BitmapCache and outlive them.
    for (auto control = controls.rbegin(); control != controls.rend(); ++control)
        delete *control;
    delete surface;
}

void IGraphics::SetControlsFromParam(int index, double value, bool isNormalized) {
    if (!isNormalized) {
        // Plain values need the parameter's own range to become normalised, so without a plug-in
        // or parameter the call changes nothing.
        const IParameter* param = plugin ? plugin->Param(index) : nullptr;
        if (!param) return;
        value = param->ToNormalized(value);
    }
    if (index < 0 || static_cast<size_t>(index) >= controlsByParam.size()) return;
    for (IControl* control : controlsByParam[static_cast<size_t>(index)])
        control->ReceivePluginValue(value);
}

void IGraphics::EditorSize(int* editorWidth, int* editorHeight) const {
    if (editorWidth) *editorWidth = width;
    if (editorHeight) *editorHeight = height;
}

// At least 1 ms: a zero period would stop a host's timer or spin the editor's thread.
int IGraphics::TimerMilliseconds() const {
    // A rate of 60 gives 16 ms, a rate of 0 counts as 1 and gives 1000 ms, and 2000 would give 0
    // but is raised to 1.
    return std::max(1, 1000 / std::max(1, frameRate));
}

bool IGraphics::OpenSurface() {
    if (!surface) {
        surface = new (std::nothrow) SysBitmap(width, height);
        // A surface without pixel memory is dropped again, so a non-null surface is one that can
        // be drawn on.
        if (surface && !surface->Pixels()) CloseSurface();
    }
    MarkAllControlsDirty();
    return surface != nullptr;
}

void IGraphics::CloseSurface() {
    delete surface;
    surface = nullptr;
}

ImageBitmap* IGraphics::LoadPngResource(int id, const char* path) {
    // The leading :: selects the free function; without it this method would call itself without
    // end.
    return ::LoadPngResource(id, path);
}

IFilmstrip IGraphics::LoadFilmstrip(int id, const char* path, int frameCount) {
    BitmapCache& cache = BitmapCache::Shared();
    ImageBitmap* bitmap = cache.Find(id);
    if (!bitmap) {
        bitmap = LoadPngResource(id, path);
        cache.Add(id, bitmap);
    }
    IFilmstrip strip;
    strip.bitmap = bitmap;
    strip.width = bitmap ? bitmap->Width() : 0;
    strip.height = bitmap ? bitmap->Height() : 0;
    strip.frameCount = std::max(frameCount, 1); // frame sizes divide by it
    return strip;
}

void IGraphics::AddBackground(const IFilmstrip& background) {
    // Going in at the front shifts every control already added up by one, so indices AddControl
    // returned earlier change.
    controls.insert(controls.begin(), new IBitmapControl(plugin, 0, 0, -1, background, BlendCopy));
}

int IGraphics::AddControl(IControl* control) {
    if (!control) return -1;
    controls.push_back(control);
    if (int index = control->ParamIndex(); index >= 0) {
        // The table is indexed by parameter number: a first control bound to parameter 5 grows it
        // to 6 lists, five of them empty.
        if (static_cast<size_t>(index) >= controlsByParam.size())
            controlsByParam.resize(static_cast<size_t>(index) + 1);
        controlsByParam[static_cast<size_t>(index)].push_back(control);
    }
    return ControlCount() - 1;
}

bool IGraphics::BlitFrame(const IFilmstrip& strip, const IPixelRect& dest, int srcX, int srcY,
                          const IBlend* blend) {
    IPixelRect r = dest.Intersect(paintRegion);
    if (r.Empty() || !strip.bitmap || !surface) return true;
    // Clipping moves the source along with the destination: with dest.left 100, a region starting
    // at 120 and srcX 0, copying starts at source column 20.
    int sourceX = srcX + r.left - dest.left;
    int sourceY = srcY + r.top - dest.top;
    if (blend && blend->method == BlendCopy) {
        BlitCopy(*surface, r.left, r.top, *strip.bitmap, sourceX, sourceY, r.Width(), r.Height());
    } else {
        float weight = blend ? blend->weight : 1.0f;
        BlitOver(*surface, r.left, r.top, *strip.bitmap, sourceX, sourceY, r.Width(), r.Height(),
                 weight);
    }
    return true;
}

bool IGraphics::CollectDirtyRegion(IPixelRect* region) {
    IPixelRect dirty;
    bool anyDirty = false;
    for (const IControl* control : controls) {
        if (!control->NeedsPaint()) continue;
        // The result is one bounding box, so two small dirty controls in opposite corners make the
        // whole area between them repaint. Hidden controls count too, which clears the place they
        // occupied.
        dirty = dirty.Union(control->Bounds());
        anyDirty = true;
    }
    if (region) *region = dirty;
    return anyDirty;
}

// Later controls compose over earlier ones; the background at index 0 is copied, so each
// paint starts from opaque pixels and needs no clearing.
bool IGraphics::PaintRegion(const IPixelRect& region) {
    if (!surface) return false;
    if (controls.empty()) return true;
    paintRegion = region;
    for (IControl* control : controls) {
        // Clean controls inside the region are painted as well, since the background copy has just
        // overwritten them.
        if (!control->IsHidden() && control->Bounds().Overlaps(region)) control->Paint(this);
    }
    // Flags move on for all controls, even hidden ones or those outside the region, so the region
    // must cover every dirty control or its change stays undrawn.
    for (IControl* control : controls)
        control->MarkClean();
    return PresentRegion(region);
}

void IGraphics::MarkAllControlsDirty() {
    for (IControl* control : controls)
        control->MarkDirty(false);
}
