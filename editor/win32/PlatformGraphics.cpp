// The editor object of this platform: the Win32 window layer.
#include "IGraphicsWin.h"

IGraphics* CreatePlatformGraphics(IPluginBase* plugin, int width, int height, int frameRate) {
    return new IGraphicsWin(plugin, width, height, frameRate);
}
