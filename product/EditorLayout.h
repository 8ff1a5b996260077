// The product's editor: its images and its fifty controls, built during instance creation.
#pragma once

class IGraphics;
class IPluginBase;

// Creates the editor object, loads the images, adds the controls in list order and attaches
// the editor to `plugin`. Runs on the constructing thread, inside the instance's constructor.
IGraphics* BuildEditor(IPluginBase& plugin);
