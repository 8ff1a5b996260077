// Kolvane's 38 parameters: names, kinds, units, defaults, ranges, steps and shapes.
#pragma once

class IPluginBase;

// Defines every parameter of the plug-in in index order on its blank parameter objects. Runs in
// the product constructor, before the factory presets are built.
void DefineParameters(IPluginBase& plugin);
