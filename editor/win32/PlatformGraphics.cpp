// Stand-in until the Win32 window layer lands: the editor object paints without a window.
#include "HeadlessGraphics.h"

IGraphics* CreatePlatformGraphics(IPluginBase* plugin, int width, int height, int frameRate) {
    return new HeadlessGraphics(plugin, width, height, frameRate);
}
