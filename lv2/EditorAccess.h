// What the LV2 UI needs of a plug-in instance, whichever library built it.
#pragma once

#include "GestureQueue.h"

#include <cstdint>

// The UI drives either the DSP's own instance (the host offered instance access) or one it
// built for display only. Calls are virtual so that they run in the library that owns the
// instance. All of them are made on the UI thread.
class EditorAccess {
public:
    // Opens the editor as a child of the X window `parent`; its XID, or null when it failed.
    virtual void* OpenEditor(void* parent) = 0;
    virtual void CloseEditor() = 0;
    virtual void EditorSize(int* width, int* height) = 0;
    // A control port's value the host reports, in the parameter's own units. One that repeats
    // the parameter's value to the precision of a host's saved text changes nothing: the
    // instance keeps the exact value a program, a state or the editor gave it.
    virtual void ApplyPortValue(int index, float plain) = 0;
    // The next gesture the editor made, false when there is none.
    virtual bool NextGesture(Gesture* gesture) = 0;

protected:
    ~EditorAccess() = default;
};

// What the DSP face's LV2_Handle points at: a UI with instance access finds the editor here.
struct DspHandle {
    static constexpr uint32_t kMagic = 0x4B764C32; // "KvL2"
    uint32_t magic = kMagic;
    EditorAccess* editor = nullptr;
    void* face = nullptr; // the DSP face's own object
};
