// Cost of painting the editor: the whole surface, and one timer tick while a knob is dragged.
#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kDraggedKnob = 3; // oscillator 1 fine, never dimmed by the default program

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// An opened instance with its editor, as a host has it before showing the window.
struct OpenedPlugin {
    OpenedPlugin() { plugin.Effect()->dispatcher(plugin.Effect(), effOpen, 0, 0, nullptr, 0.0f); }
    IGraphics& Editor() { return *plugin.Editor(); }
    Kolvane plugin{&QuietHost};
};

// The first display of the window, or a repaint the system asks for.
void PaintWholeEditor(benchmark::State& state) {
    OpenedPlugin opened;
    IGraphics& editor = opened.Editor();
    const IPixelRect whole{0, 0, editor.Width(), editor.Height()};
    for (auto _ : state) {
        editor.MarkAllControlsDirty();
        editor.PaintRegion(whole);
    }
    state.SetItemsProcessed(state.iterations() * whole.Width() * whole.Height());
}
BENCHMARK(PaintWholeEditor)->Unit(benchmark::kMicrosecond);

// Presses the knob, moves the pointer up and down by one pixel per iteration and hands each
// movement to `repaint`; the last region painted is returned.
template <typename Repaint>
IPixelRect DragKnob(benchmark::State& state, Repaint repaint) {
    OpenedPlugin opened;
    IGraphics& editor = opened.Editor();
    const IPixelRect knob = editor.Control(kDraggedKnob)->Bounds();
    const int x = (knob.left + knob.right) / 2;
    const int y = (knob.top + knob.bottom) / 2;
    IMouseFlags flags;
    flags.left = true;
    editor.HandleMouseDown(x, y, flags);
    int step = 1;
    IPixelRect region;
    for (auto _ : state) {
        step = -step;
        editor.HandleMouseDrag(x, y + step, flags);
        region = repaint(editor, knob);
    }
    editor.HandleMouseUp(x, y, flags);
    return region;
}

// One pointer movement on a knob and the repaint of that knob's rectangle alone.
void DraggedKnobRectangle(benchmark::State& state) {
    DragKnob(state, [](IGraphics& editor, const IPixelRect& knob) {
        editor.PaintRegion(knob);
        return knob;
    });
}
BENCHMARK(DraggedKnobRectangle)->Unit(benchmark::kMicrosecond);

// The same movement with a whole timer tick: every parameter change re-runs the dimming, which
// marks all dimmable controls dirty, so the tick repaints their bounding box.
void DraggedKnobTick(benchmark::State& state) {
    IPixelRect region = DragKnob(state, [](IGraphics& editor, const IPixelRect&) {
        IPixelRect dirty;
        if (editor.CollectDirtyRegion(&dirty)) editor.PaintRegion(dirty);
        return dirty;
    });
    state.counters["region_pixels"] = region.Width() * region.Height();
}
BENCHMARK(DraggedKnobTick)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
