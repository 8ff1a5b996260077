// Writing the whole editor, as it would appear on screen, to a PNG file (tests and tools).
#pragma once

class IGraphics;

// Repaints every control into the surface and writes it; false when there is no surface or
// the file cannot be written. Runs the painting, so call it where the window thread would.
bool WriteEditorSnapshot(IGraphics& graphics, const char* path);
