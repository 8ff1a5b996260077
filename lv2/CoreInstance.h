// One plug-in instance as the LV2 libraries hold it: built by the product's factory, spoken to
// through the core, its calls on the host answered here.
#pragma once

#include "EditorAccess.h"
#include "GestureQueue.h"
#include "IHostServices.h"

#include <memory>

class IPluginBase;

class CoreInstance final : public IHostServices, public EditorAccess {
public:
    // Builds the instance under the module's creation lock and opens it. Host main thread.
    // Throws std::bad_alloc when memory is short.
    CoreInstance();
    ~CoreInstance(); // closes the editor first
    CoreInstance(const CoreInstance&) = delete;
    CoreInstance& operator=(const CoreInstance&) = delete;

    IPluginBase& Core() const { return *core; }

    void* OpenEditor(void* parent) override;
    void CloseEditor() override;
    void EditorSize(int* width, int* height) override;
    void ApplyPortValue(int index, float plain) override;
    bool NextGesture(Gesture* gesture) override;

    // The editor's gestures, on its window thread, become gestures for the UI's idle calls.
    // Automate comes with stateLock held and the value stored; begin and end carry no value.
    void BeginEdit(int index) override;
    void Automate(int index, double normalized) override;
    void EndEdit(int index) override;

private:
    void Record(Gesture::Kind kind, int index, float plain);

    GestureQueue gestures; // before the instance, whose calls may reach it
    std::unique_ptr<IPluginBase> core;
};
