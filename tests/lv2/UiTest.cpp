// The LV2 UI in a host window under X: embedded, resized, gestures to the write function and
// touch, port events moving its controls; with and without instance access.
#include <gtest/gtest.h>

#include "XTestSession.h"
#include "Lv2Host.h"

#include "ParamId.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
// Opens the plug-in's LV2 UI in a host window and checks the traffic both ways. A mouse drag must
// come out as port writes framed by touches, while values and programs sent by the host must
// change the picture without being written back. UiRecorder plays the host's side of the
// callbacks, and screenshots show what the editor draws. Each test runs with and without the DSP
// instance's handle, and is skipped when no X server with XTEST can be used.
constexpr uint32_t kMasterPort = 37; // never dimmed
// The master volume knob covers columns 152 to 215 and rows 360 to 423 of the editor, which puts
// its centre at (184, 392).
constexpr int kKnobLeft = 152, kKnobTop = 360, kKnobSize = 64;
constexpr int kEditorWidth = 896, kEditorHeight = 448;

// The recorder's address serves as the UI's controller and as the handle in the touch and resize
// features, so each callback can cast it back. It has to outlive the UI.
struct UiRecorder {
    std::vector<std::pair<uint32_t, float>> writes;
    std::vector<std::pair<uint32_t, bool>> touches;
    int width = 0, height = 0;

    static void Write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer) {
        // Format 0 is LV2's plain float control value; writes in another format or size are not
        // recorded.
        if (format == 0 && size == sizeof(float))
            static_cast<UiRecorder*>(self)->writes.emplace_back(port,
                                                                *static_cast<const float*>(buffer));
    }
    static void Touch(LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
        static_cast<UiRecorder*>(self)->touches.emplace_back(port, grabbed);
    }
    static int Resize(LV2UI_Feature_Handle self, int width, int height) {
        static_cast<UiRecorder*>(self)->width = width;
        static_cast<UiRecorder*>(self)->height = height;
        // Zero tells the UI that the host accepted the size.
        return 0;
    }
};

// The UI in a host window, with `features` (the list's end is added here).
LV2UI_Handle InstantiateUi(const UiLibrary& library, UiRecorder& recorder,
                           std::vector<const LV2_Feature*> features, LV2UI_Widget* widget) {
    // The list is taken by value, so the terminator does not end up in the caller's vector. The
    // features it points to still belong to the caller.
    features.push_back(nullptr);
    const LV2UI_Descriptor* ui = library.descriptor;
    return ui->instantiate(ui, library.uri.c_str(), library.bundle.c_str(), UiRecorder::Write,
                           &recorder, widget, features.data());
}

// Empty or unequal pictures count as no change, so a screenshot that failed can't pass for a moved
// knob. Only the knob's square is compared, row by row: its first pixel is at 360 * 896 + 152 =
// 322712.
bool KnobPixelsDiffer(const Screenshot& a, const Screenshot& b) {
    if (a.colours.size() != b.colours.size() || a.colours.empty()) return false;
    for (size_t y = kKnobTop; y < kKnobTop + kKnobSize; ++y)
        for (size_t x = kKnobLeft; x < kKnobLeft + kKnobSize; ++x)
            if (a.colours[y * kEditorWidth + x] != b.colours[y * kEditorWidth + x]) return true;
    return false;
}

// The master volume as the DSP instance holds it: program 0's record of its saved bank.
double DspMasterVolume(Lv2Instance& dsp) {
    const StateProperties state = dsp.Save();
    const std::vector<uint8_t>& bank =
        state.at("https://dervani.invalid/plugins/kolvane#bank").bytes;
    // Skips 8 leading bytes, the 4-byte name length, the name, a flag byte and 37 doubles: 8 + 4 +
    // 4 + 1 + 296 = 313. This holds only while program 0 is still called "Init" and has its values
    // stored. A bank shorter than 321 bytes reads as 0.
    const size_t offset = 8 + 4 + std::strlen("Init") + 1 + kMasterPort * 8;
    double value = 0.0;
    if (bank.size() >= offset + 8) std::memcpy(&value, bank.data() + offset, sizeof value);
    return value;
}

// The parameter says whether the UI is given the DSP instance's handle.
class Lv2UiTest : public ::testing::TestWithParam<bool> {};
} // namespace

TEST_P(Lv2UiTest, EmbedsTheEditorAndTalksToTheHostThroughPortsAndTouch) {
    const bool instanceAccess = GetParam();
    XTestSession session;
    if (!session.Usable()) GTEST_SKIP() << "no X server with XTEST";
    UiLibrary library;
    ASSERT_NE(library.descriptor, nullptr) << "the UI library loads from the bundle";
    Lv2Instance dsp;
    ASSERT_TRUE(dsp.Created());
    dsp.Run(256);

    HostWindow window(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    UiRecorder recorder;
    LV2UI_Touch touch = {&recorder, UiRecorder::Touch};
    LV2UI_Resize resize = {&recorder, UiRecorder::Resize};
    LV2_Feature parentFeature = {LV2_UI__parent, window.Handle()};
    LV2_Feature touchFeature = {LV2_UI__touch, &touch};
    LV2_Feature resizeFeature = {LV2_UI__resize, &resize};
    // This feature carries no data; its presence tells the UI that the host will call idle.
    LV2_Feature idleFeature = {LV2_UI__idleInterface, nullptr};
    LV2_Feature accessFeature = {LV2_INSTANCE_ACCESS_URI, dsp.Handle()};
    std::vector<const LV2_Feature*> features = {&parentFeature, &touchFeature, &resizeFeature,
                                                &idleFeature};
    if (instanceAccess) features.push_back(&accessFeature);

    const LV2UI_Descriptor* ui = library.descriptor;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = InstantiateUi(library, recorder, features, &widget);
    ASSERT_NE(handle, nullptr) << "the UI instantiates in the host's window";
    const Window editor = window.WaitForEditor();
    EXPECT_EQ(editor, reinterpret_cast<Window>(widget)) << "the widget is the editor's window";
    EXPECT_EQ(std::make_pair(recorder.width, recorder.height),
              std::make_pair(kEditorWidth, kEditorHeight))
        << "the UI asks for the editor's size";
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr) << "the UI is driven by the host's idle calls";

    const int centreX = kKnobLeft + kKnobSize / 2, centreY = kKnobTop + kKnobSize / 2;
    // The drag goes from (184, 392) down to (184, 424), one row below the knob, so the gesture has
    // to go on after the pointer leaves it.
    session.Drag(editor, centreX, centreY, centreX, centreY + 32, Button1);
    // Each poll calls idle first, as a host would, and then looks for a release as the latest
    // touch.
    auto ended = [&] {
        idle->idle(handle);
        return !recorder.touches.empty() && !recorder.touches.back().second;
    };
    ASSERT_TRUE(WaitUntil(ended)) << "the drag's end reaches the host";
    EXPECT_EQ(recorder.touches,
              (std::vector<std::pair<uint32_t, bool>>{{kMasterPort, true}, {kMasterPort, false}}))
        << "one touch frames the gesture";
    ASSERT_FALSE(recorder.writes.empty()) << "the drag writes the port";
    for (const auto& write : recorder.writes) {
        EXPECT_EQ(write.first, kMasterPort) << "only the dragged control is written";
        EXPECT_TRUE(write.second >= 0.0f && write.second <= 0.5f)
            << "values are plain, in the master volume's range: " << write.second;
    }
    const float dragged = recorder.writes.back().second;
    EXPECT_LT(dragged, 0.25f) << "dragging down lowers the volume from its default";
    // The test never copies the recorded writes to the DSP's ports. Without instance access the
    // DSP therefore keeps its default of 0.25; with it, the drag has already changed the instance
    // itself.
    EXPECT_EQ(static_cast<float>(DspMasterVolume(dsp)), instanceAccess ? dragged : 0.25f)
        << (instanceAccess ? "the editor is the DSP instance's own"
                           : "the editor is the UI's own; the DSP hears it through the port");

    const Screenshot before =
        TakeScreenshot(session.Connection(), editor, kEditorWidth, kEditorHeight);
    // Forgets the drag's writes, so that anything recorded from here on was caused by the port
    // event.
    recorder.writes.clear();
    // The top of the range, while the drag ended below 0.25, so the knob has a visible distance to
    // turn.
    const float loud = 0.5f;
    ui->port_event(handle, kMasterPort, sizeof loud, 0, &loud);
    EXPECT_TRUE(WaitUntil([&] {
        return KnobPixelsDiffer(
            before, TakeScreenshot(session.Connection(), editor, kEditorWidth, kEditorHeight));
    })) << "a port event turns the knob";
    // A last idle call lets a pending write reach the recorder before the list is checked.
    idle->idle(handle);
    EXPECT_TRUE(recorder.writes.empty()) << "a value from the host is not written back";

    ui->cleanup(handle);
}

TEST_P(Lv2UiTest, FollowsTheProgramTheHostSelects) {
    const bool instanceAccess = GetParam();
    XTestSession session;
    if (!session.Usable()) GTEST_SKIP() << "no X server with XTEST";
    UiLibrary library;
    ASSERT_NE(library.descriptor, nullptr);
    Lv2Instance dsp;
    ASSERT_TRUE(dsp.Created());
    dsp.Run(256);
    HostWindow window(session.Connection(), 40, 40, kEditorWidth, kEditorHeight);
    UiRecorder recorder;
    // Touch, resize and idle are not offered here, so the UI must also open with nothing but a
    // parent window, plus instance access in one of the runs.
    LV2_Feature parentFeature = {LV2_UI__parent, window.Handle()};
    LV2_Feature accessFeature = {LV2_INSTANCE_ACCESS_URI, dsp.Handle()};
    std::vector<const LV2_Feature*> features = {&parentFeature};
    if (instanceAccess) features.push_back(&accessFeature);
    const LV2UI_Descriptor* ui = library.descriptor;
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = InstantiateUi(library, recorder, features, &widget);
    ASSERT_NE(handle, nullptr);
    const Window editor = window.WaitForEditor();
    const auto* programs = static_cast<const lv2_programs::UiInterface*>(
        ui->extension_data(KOLVANE_LV2_PROGRAMS_UI_INTERFACE));
    ASSERT_NE(programs, nullptr) << "the UI offers the programs extension";
    const auto shot = [&] {
        return TakeScreenshot(session.Connection(), editor, kEditorWidth, kEditorHeight).colours;
    };
    // Waits for a first usable picture; an empty `before` would differ from any later one and let
    // the check pass without a change.
    ASSERT_TRUE(WaitUntil([&] { return !shot().empty(); }));
    const auto before = shot();

    // As a host selects: the plug-in first, its ports then reported to the UI, and the UI told.
    dsp.Programs()->select_program(dsp.Handle(), 0, 2);
    // The UI does not see the DSP's ports for itself, so the host passes on each value after the
    // selection has updated them.
    for (uint32_t port = 0; port < kParamCount; ++port)
        ui->port_event(handle, port, sizeof(float), 0, &dsp.control[port]);
    programs->select_program(handle, 0, 2);
    // The whole picture is compared, since a new program can move any control.
    EXPECT_TRUE(WaitUntil([&] { return shot() != before; })) << "the editor shows program 2";
    static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface))
        ->idle(handle);
    EXPECT_TRUE(recorder.writes.empty()) << "what the host selected is not written back";
    ui->cleanup(handle);
}

// The names replace gtest's numeric suffixes, so a failure shows which kind of access it ran with.
INSTANTIATE_TEST_SUITE_P(Access, Lv2UiTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "WithInstanceAccess" : "DisplayOnlyInstance";
                         });
