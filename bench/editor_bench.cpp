// Cost of the editor: painting the whole surface, one timer tick while a knob is dragged, and
// the memory each instance holds for it.
#include "EditorLayout.h"
#include "IControl.h"
#include "IGraphics.h"
#include "Kolvane.h"
#include "TestPlugin.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {
constexpr int kDraggedKnob = 3; // oscillator 1 fine, never dimmed by the default program

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// An opened instance with its editor's surface, as an open window has it.
struct OpenedPlugin {
    OpenedPlugin() {
        plugin.Effect()->dispatcher(plugin.Effect(), effOpen, 0, 0, nullptr, 0.0f);
        plugin.Editor()->OpenSurface();
    }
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
template <typename Repaint> IPixelRect DragKnob(benchmark::State& state, Repaint repaint) {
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

// The bytes malloc has handed out and not taken back, in its arenas and in mapped blocks.
double HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// What each of a few further instances holds in memory while its editor is closed: the whole
// instance, and the product's editor alone (built onto a plug-in that has no editor of its own);
// then what the surface of an open editor adds.
void ClosedEditorMemory(benchmark::State& state) {
    constexpr int kInstances = 16;
    delete new Kolvane(&QuietHost); // the first instance decodes the images for the process
    for (auto _ : state) {
        double start = HeapInUse();
        std::vector<std::unique_ptr<Kolvane>> instances;
        for (int i = 0; i < kInstances; ++i)
            instances.push_back(std::make_unique<Kolvane>(&QuietHost));
        double built = HeapInUse();
        std::vector<std::unique_ptr<TestPlugin>> hosts;
        for (int i = 0; i < kInstances; ++i)
            hosts.push_back(std::make_unique<TestPlugin>("0-2", false));
        double withoutEditors = HeapInUse();
        ParamControls controls;
        for (auto& host : hosts)
            BuildEditor(*host, &controls);
        double withEditors = HeapInUse();
        for (auto& host : hosts)
            host->Editor()->OpenSurface();
        double withSurfaces = HeapInUse();
        state.counters["instance_KiB"] = (built - start) / kInstances / 1024.0;
        state.counters["closed_editor_KiB"] = (withEditors - withoutEditors) / kInstances / 1024.0;
        state.counters["open_surface_KiB"] = (withSurfaces - withEditors) / kInstances / 1024.0;
    }
}
BENCHMARK(ClosedEditorMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
