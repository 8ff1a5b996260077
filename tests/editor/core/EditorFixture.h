// An in-process Kolvane with a recording host, and the editor it built, for the editor tests.
#pragma once

#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

// One edit notification the plug-in sent: begin-edit, automate (with its value) or end-edit.
struct EditCall {
    VstInt32 opcode;
    VstInt32 index;
    float value;
};
bool operator==(const EditCall& a, const EditCall& b);
void PrintTo(const EditCall& call, std::ostream* out);
EditCall Begin(int index);
EditCall Automate(int index, float value);
EditCall End(int index);

// Found through the AEffect's user field; records the edit notifications, answers 0 to all.
class RecordingHost {
public:
    static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);
    std::vector<EditCall> Calls();
    void Clear();

private:
    std::mutex lock;
    std::vector<EditCall> calls;
};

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
