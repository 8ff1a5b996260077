// The editor as a VST 3 view: the core's editor inside the host's window, fixed in size, its
// events run from the host's run loop where the host offers one (Linux).
#pragma once

#include "Vst3Interfaces.h"

#include <atomic>

class Vst3Component;

class Vst3View final : public vst3::IPlugView,
                       public vst3::IEventHandler,
                       public vst3::ITimerHandler {
public:
    // Host main thread, from createView; holds a reference on its component.
    explicit Vst3View(Vst3Component& owner);
    Vst3View(const Vst3View&) = delete;
    Vst3View& operator=(const Vst3View&) = delete;

    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override;
    uint32_t VST3_API addRef() override;
    uint32_t VST3_API release() override;

    vst3::tresult VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3_API attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3_API removed() override;
    vst3::tresult VST3_API onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult VST3_API onKeyDown(vst3::char16, int16_t, int16_t) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_API onKeyUp(vst3::char16, int16_t, int16_t) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3_API getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3_API onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3_API onFocus(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult VST3_API setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3_API canResize() override { return vst3::kResultFalse; }
    vst3::tresult VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

    // The host's run loop calls these on its UI thread.
    void VST3_API onFDIsSet(int fd) override;
    void VST3_API onTimer() override;

private:
    ~Vst3View();
    void ReleaseRunLoop();

    std::atomic<uint32_t> references{1};
    Vst3Component& owner;
    vst3::IPlugFrame* frame = nullptr;
    vst3::IRunLoop* runLoop = nullptr; // while the editor is attached to the host's loop
    bool open = false;
};
