// Kolvane's LV2 UI: the editor embedded in the host's window, its gestures handed to the host's
// write function from the idle callback, and the program the host selected shown.
#include "CoreInstance.h"
#include "EditorAccess.h"
#include "IPluginBase.h"
#include "Lv2Features.h"
#include "Lv2Names.h"
#include "ProgramsExtension.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {
using kolvane_lv2::FindFeature;
using kolvane_lv2::kControlPorts;

// With instance access the editor is the DSP instance's own, as every face shows it: it reads
// the exact values and dimming of what plays. Without it the UI builds an instance of its own
// that never renders: its editor shows what the host reports through port events.
class KolvaneUi {
public:
    KolvaneUi(LV2UI_Write_Function writeFunction, LV2UI_Controller hostController,
              const LV2_Feature* const* features)
        : write(writeFunction), controller(hostController) {
        touch = static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch));
        const auto* dsp =
            static_cast<const DspHandle*>(FindFeature(features, LV2_INSTANCE_ACCESS_URI));
        if (dsp && dsp->magic == DspHandle::kMagic && dsp->editor) {
            editor = dsp->editor;
        } else {
            own = std::make_unique<CoreInstance>();
            editor = own.get();
        }
        for (float& value : reported)
            value = std::nanf("");
    }

    ~KolvaneUi() { editor->CloseEditor(); }

    // The editor's XID, null when it could not open in `parent`.
    void* Open(void* parent, const LV2UI_Resize* resize) {
        void* window = editor->OpenEditor(parent);
        int width = 0;
        int height = 0;
        editor->EditorSize(&width, &height);
        if (window && resize) resize->ui_resize(resize->handle, width, height);
        return window;
    }

    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        if (format != 0 || size != sizeof(float) || port >= kControlPorts) return;
        float value = 0.0f;
        std::memcpy(&value, buffer, sizeof value);
        reported[port] = value;
        editor->ApplyPortValue(static_cast<int>(port), value);
    }

    // Hands every gesture the editor made since the last call to the host, in order.
    int Idle() {
        Gesture gesture;
        while (editor->NextGesture(&gesture)) {
            const auto port = static_cast<uint32_t>(gesture.param);
            if (gesture.kind == Gesture::kValue)
                write(controller, port, sizeof(float), 0, &gesture.plain);
            else if (touch)
                touch->touch(touch->handle, port, gesture.kind == Gesture::kBegin);
        }
        return 0;
    }

    // The DSP's own editor already shows the DSP's selection. The UI's own instance selects the
    // program too, and keeps the values the host reported for the ports, which may have come
    // before this call: they are the playing instance's.
    void SelectProgram(uint32_t bank, uint32_t program) {
        if (!own || bank != 0 || !own->Core().SelectProgram(static_cast<int>(program))) return;
        for (int i = 0; i < kControlPorts; ++i)
            if (std::isfinite(reported[i])) own->ApplyPortValue(i, reported[i]);
    }

private:
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch = nullptr;
    std::unique_ptr<CoreInstance> own;
    EditorAccess* editor = nullptr;
    float reported[kControlPorts]; // the last value of each port the host reported, or NaN
};

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    void* parent = const_cast<void*>(FindFeature(features, LV2_UI__parent));
    if (!parent || !write || !widget) return nullptr;
    KolvaneUi* ui = nullptr;
    try {
        ui = new KolvaneUi(write, controller, features);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void* window =
        ui->Open(parent, static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize)));
    if (!window) {
        delete ui;
        return nullptr;
    }
    *widget = window;
    return ui;
}

void Cleanup(LV2UI_Handle handle) {
    delete static_cast<KolvaneUi*>(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    static_cast<KolvaneUi*>(handle)->PortEvent(port, size, format, buffer);
}

int Idle(LV2UI_Handle handle) {
    return static_cast<KolvaneUi*>(handle)->Idle();
}

void SelectProgram(LV2UI_Handle handle, uint32_t bank, uint32_t program) {
    static_cast<KolvaneUi*>(handle)->SelectProgram(bank, program);
}

const void* ExtensionData(const char* uri) {
    static const LV2UI_Idle_Interface idle = {Idle};
    static const lv2_programs::UiInterface programs = {SelectProgram};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idle;
    if (std::strcmp(uri, KOLVANE_LV2_PROGRAMS_UI_INTERFACE) == 0) return &programs;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {KOLVANE_LV2_UI_URI, Instantiate, Cleanup, PortEvent,
                                      ExtensionData};
} // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor*
lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
