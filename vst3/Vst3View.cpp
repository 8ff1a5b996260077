// The view's attach and remove, size answers and run-loop callbacks.
#include "Vst3View.h"

#include "IPluginBase.h"
#include "Vst3Component.h"
#include "Vst3Platform.h"

#include <cstring>

Vst3View::Vst3View(Vst3Component& component) : owner(component) {
    // Keeps the component alive as long as the view, even if the host lets go of it first. The
    // view's own count starts at 1, for its creator.
    owner.addRef();
}

Vst3View::~Vst3View() {
    // Closes an editor the host left open; otherwise it returns at once. The owner is released
    // last, because the steps before it still use it.
    removed();
    setFrame(nullptr);
    owner.ViewClosed(this);
    owner.release();
}

vst3::tresult VST3_API Vst3View::queryInterface(const char* asked, void** object) {
    if (!object) return vst3::kInvalidArgument;
    // Each of the three bases has its own table pointer, so the cast decides which address the
    // host gets. FUnknown goes through IPlugView, keeping one address for the object's identity.
    if (vst3::FUnknown::iid.Matches(asked) || vst3::IPlugView::iid.Matches(asked)) {
        *object = static_cast<vst3::IPlugView*>(this);
    } else if (vst3::IEventHandler::iid.Matches(asked)) {
        *object = static_cast<vst3::IEventHandler*>(this);
    } else if (vst3::ITimerHandler::iid.Matches(asked)) {
        *object = static_cast<vst3::ITimerHandler*>(this);
    } else {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

uint32_t VST3_API Vst3View::addRef() {
    return ++references;
}

uint32_t VST3_API Vst3View::release() {
    // Decides on the decrement's own result: another thread may change the count, and after the
    // delete there is no member to read.
    const uint32_t left = --references;
    if (left == 0) delete this;
    return left;
}

vst3::tresult VST3_API Vst3View::isPlatformTypeSupported(vst3::FIDString type) {
    return type && std::strcmp(type, kolvane_vst3::kWindowType) == 0 ? vst3::kResultTrue
                                                                     : vst3::kResultFalse;
}

vst3::tresult VST3_API Vst3View::attached(void* parent, vst3::FIDString type) {
    // A second attach is refused until removed() has run.
    if (!parent || open || isPlatformTypeSupported(type) != vst3::kResultTrue)
        return vst3::kResultFalse;
    IPluginBase& core = owner.Core();
    // Linux hosts run the editor's events on their UI thread through their run loop.
    if (frame) frame->queryInterface(vst3::IRunLoop::iid.bytes, reinterpret_cast<void**>(&runLoop));
    if (!core.OpenEditor(parent, runLoop != nullptr)) {
        ReleaseRunLoop();
        return vst3::kResultFalse;
    }
    open = true;
    if (runLoop) {
        const int descriptor = core.EditorEventDescriptor();
        // A negative descriptor means there is nothing to watch; the timer is registered either
        // way.
        if (descriptor >= 0) runLoop->registerEventHandler(this, descriptor);
        runLoop->registerTimer(this, static_cast<uint64_t>(core.EditorTimerMilliseconds()));
    }
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3View::removed() {
    // Lets the destructor call this again after the host has.
    if (!open) return vst3::kResultFalse;
    if (runLoop) {
        // The handlers go before the editor closes, so the loop cannot call back into a closed
        // editor.
        runLoop->unregisterTimer(this);
        runLoop->unregisterEventHandler(this);
    }
    ReleaseRunLoop();
    owner.Core().CloseEditor();
    open = false;
    return vst3::kResultOk;
}

void Vst3View::ReleaseRunLoop() {
    if (runLoop) runLoop->release();
    runLoop = nullptr;
}

vst3::tresult VST3_API Vst3View::getSize(vst3::ViewRect* size) {
    if (!size) return vst3::kInvalidArgument;
    int width = 0;
    int height = 0;
    owner.Core().EditorSize(&width, &height);
    *size = {0, 0, width, height};
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3View::onSize(vst3::ViewRect* newSize) {
    // The editor keeps its one size; the host hears it again from getSize.
    return newSize ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult VST3_API Vst3View::checkSizeConstraint(vst3::ViewRect* rect) {
    if (!rect) return vst3::kInvalidArgument;
    vst3::ViewRect fixed = {};
    getSize(&fixed);
    // The corner stays and the size is forced: for an 800 by 600 editor, left 10 and top 20 give
    // right 810 and bottom 620. This works because getSize starts its rectangle at 0, 0.
    rect->right = rect->left + fixed.right;
    rect->bottom = rect->top + fixed.bottom;
    return vst3::kResultTrue;
}

vst3::tresult VST3_API Vst3View::setFrame(vst3::IPlugFrame* given) {
    // The new frame is taken before the old one is released, so setting the same frame twice
    // cannot drop its last reference. Null just lets go.
    if (given) given->addRef();
    if (frame) frame->release();
    frame = given;
    return vst3::kResultOk;
}

// The descriptor is ignored because only one is ever registered.
void VST3_API Vst3View::onFDIsSet(int) {
    owner.Core().RunEditorEvents();
}

void VST3_API Vst3View::onTimer() {
    owner.Core().RunEditorEvents();
    // Program changes that came with a block reach the host from its UI thread.
    owner.NotifyHost();
}
