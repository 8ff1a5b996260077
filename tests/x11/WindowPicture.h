// What an editor window should show: the same editor painted in-process, and the comparison.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "EditedInstance.h"
#include "Kolvane.h"

#include <cstdint>
#include <functional>
#include <vector>

// An instance of this process's own build, started as the host starts the module's, whose
// editor paints into a surface of its own without a window.
class ReferenceEditor {
public:
    ReferenceEditor();

    IGraphics* Editor() { return plugin.Editor(); }
    void Repaint();
    void SetParameter(int index, float value); // as a host sets it, then repainted
    void Click(int x, int y);                  // a left click, then repainted
    std::vector<uint32_t> Colours();           // 0xRRGGBB, row after row

private:
    Kolvane plugin;
};

// Pixels whose colour differs in the bits the window's visual keeps.
size_t Differences(const Screenshot& shown, const std::vector<uint32_t>& expected);

// Waits until `condition` holds, or gives up and returns false. Tests whose host runs the
// editor's events pass one that runs them meanwhile.
using Waiter = std::function<bool(const std::function<bool()>& condition)>;
bool WaitPlainly(const std::function<bool()>& condition);

// Waits until `editor` shows `expected`, then writes what it shows as a PNG artifact.
void ExpectWindowShows(Display* display, Window editor, const std::vector<uint32_t>& expected,
                       const char* artifact, const Waiter& wait = WaitPlainly);
