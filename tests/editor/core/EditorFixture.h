// An in-process Kolvane with a recording host, and the editor it built, for the editor tests.
#pragma once

#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <memory>

IMouseFlags LeftButton();
IMouseFlags RightButton();
IMouseFlags WithShift(IMouseFlags flags);
IMouseFlags WithControl(IMouseFlags flags);

// A freshly created and opened instance (effOpen has run, so the dimming is current).
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture();
    // Replaces the instance by a new one, opened.
    void CreateInstance();

    IGraphics& Editor() { return *plugin->Editor(); }
    IControl& ControlAt(int index) { return *Editor().Control(index); }
    int CenterX(int index) {
        return (ControlAt(index).Bounds().left + ControlAt(index).Bounds().right) / 2;
    }
    int CenterY(int index) {
        return (ControlAt(index).Bounds().top + ControlAt(index).Bounds().bottom) / 2;
    }
    // Sets a parameter the way a host does: its normalised value for `plain`, as a float.
    void SetPlain(int index, double plain);
    double Plain(int index) { return plugin->Param(index)->Value(); }
    // Moves the pointer from (x, y) by dy in steps of `step` pixels, as a window reports it.
    void DragVertically(int x, int* y, int dy, int step, const IMouseFlags& flags);
    // Paints whatever is dirty, as one window timer tick does.
    void Tick();

    RecordingHost host;
    std::unique_ptr<Kolvane> plugin;
};
