// A host thread setting parameters while the window thread collects, paints and drags.
#include "EditorFixture.h"
#include "FramePixels.h"
#include "IBitmapControl.h"
#include "IKnobMultiControl.h"
#include "ParamId.h"
#include "SysBitmap.h"

#include <atomic>
#include <thread>

using ConcurrencyTest = EditorFixture;

// One thread plays the host and sets eight parameters over and over, while the test's own thread
// holds the volume knob, drags it and ticks the editor. Once the host thread has joined and the
// mouse is released, a last host value is set and painted. The knob, the dirty region and the
// surface must then agree on it.
TEST_F(ConcurrencyTest, HostValuesWhilePaintingAndDraggingStayConsistent) {
    constexpr int kVolumeKnob = 49;
    constexpr int kRounds = 400;
    AEffect* effect = plugin->Effect();
    std::atomic<bool> hostDone{false};
    std::thread hostThread([&] {
        // setParameter: the controls follow under stateLock, then ParamChanged redoes the dimming.
        for (int round = 0; round < kRounds; ++round) {
            for (int index : {0, 8, 9, 12, 13, 26, 35, 37}) {
                // Steps through 0, 0.1 and so on up to 1.0, then starts again.
                effect->setParameter(effect, index, static_cast<float>((round % 11) / 10.0));
            }
        }
        hostDone = true;
    });
    int x = CenterX(kVolumeKnob);
    int y = CenterY(kVolumeKnob);
    Editor().HandleMouseDown(x, y, LeftButton());
    // Runs until the host is done, but at least 20 ticks even if it finishes first.
    for (int tick = 0; !hostDone || tick < 20; ++tick) {
        // Moves up 3 pixels and back down in turn, so the pointer never drifts away.
        Editor().HandleMouseDrag(x, y += tick % 2 ? 3 : -3, LeftButton());
        Tick();
    }
    hostThread.join();
    Editor().HandleMouseUp(x, y, LeftButton());

    effect->setParameter(effect, kMasterVolume, 0.25f);
    Tick();
    Tick();
    IPixelRect region;
    EXPECT_FALSE(Editor().CollectDirtyRegion(&region))
        << "a host value is painted by two ticks, then clean";
    auto& knob = dynamic_cast<IKnobMultiControl&>(ControlAt(kVolumeKnob));
    // 0.25 is exact in both float and double, so plain equality holds.
    EXPECT_EQ(knob.Value(), 0.25) << "the knob shows the host's last value";
    const ImageBitmap& background = *dynamic_cast<IBitmapControl&>(ControlAt(0)).Filmstrip().bitmap;
    EXPECT_TRUE(ShowsFrame(*Editor().Surface(), background, knob.Filmstrip(), knob.FrameIndex(),
                           knob.Bounds(), 1.0f))
        << "and the surface shows its frame";
}
