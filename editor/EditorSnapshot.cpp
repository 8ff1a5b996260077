// Editor snapshots: a full repaint of the surface, written with the PNG writer.
#include "EditorSnapshot.h"

#include "IGraphics.h"
#include "PngCodec.h"
#include "SysBitmap.h"

bool WriteEditorSnapshot(IGraphics& graphics, const char* path) {
    graphics.MarkAllControlsDirty();
    graphics.PaintRegion(IPixelRect{0, 0, graphics.Width(), graphics.Height()});
    const SysBitmap* surface = graphics.Surface();
    return surface && surface->Pixels() && WritePng(*surface, path);
}
