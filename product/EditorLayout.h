// The product's editor: its images and its fifty controls, built during instance creation.
#pragma once

#include "ParamId.h"

class IControl;
class IGraphics;
class IPluginBase;

// The controls that show each parameter: its own control, and for a fader the slider track it
// lies on (null for the other parameters). The editor owns them.
struct ParamControls {
    IControl* control[kParamCount] = {};
    IControl* track[kParamCount] = {};
};

// Creates the editor object, loads the images, adds the controls in list order, records them
// in `controls` by parameter and attaches the editor to `plugin`. Runs on the constructing
// thread, inside the instance's constructor.
IGraphics* BuildEditor(IPluginBase& plugin, ParamControls* controls);
