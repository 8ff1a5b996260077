// The Win32 window layer inside this process, where a test can hold an instance's stateLock
// itself: the editor window repaints while another thread keeps the lock.
#include "HeldLock.h"
#include "HostWindow.h"
#include "IGraphics.h"
#include "Kolvane.h"
#include "SysBitmap.h"
#include "WindowPixels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int kEditorWidth = 896;
constexpr int kEditorHeight = 448;

// An instance whose editor is never opened: what its surface holds after a whole repaint is
// what the window must show for the same values.
class ReferenceEditor {
public:
    ReferenceEditor() : plugin(nullptr) {
        plugin.Effect()->dispatcher(plugin.Effect(), effOpen, 0, 0, nullptr, 0.0f);
        plugin.Editor()->OpenSurface();
    }
    void SetParameter(int index, float value) {
        plugin.Effect()->setParameter(plugin.Effect(), index, value);
    }
    Pixels Colours() {
        IGraphics& editor = *plugin.Editor();
        editor.MarkAllControlsDirty();
        editor.PaintRegion(IPixelRect{0, 0, editor.Width(), editor.Height()});
        const SysBitmap& surface = *editor.Surface();
        Pixels pixels;
        pixels.width = surface.Width();
        pixels.height = surface.Height();
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.words.push_back(surface.Row(y)[x] & 0xFFFFFF);
        return pixels;
    }

private:
    Kolvane plugin;
};

int Differences(const Pixels& shown, const Pixels& expected) {
    if (shown.words.size() != expected.words.size()) return kEditorWidth * kEditorHeight;
    int count = 0;
    for (size_t i = 0; i < expected.words.size(); ++i)
        count += shown.words[i] != expected.words[i];
    return count;
}

// Pumps this thread's messages until the window shows `expected`, for up to a second.
bool WaitUntilShown(HWND editor, const Pixels& expected) {
    return PumpUntil([&] { return Differences(CaptureWindow(editor), expected) == 0; }, 1000);
}

} // namespace

TEST(EditorPaint, TheWindowRepaintsWhileAHostThreadHoldsTheStateLock) {
    enum Paint { HostValue, Exposure };
    struct Case {
        Paint paint;
        const char* what;
    };
    const Case cases[] = {{HostValue, "the timer paints a value a host thread set"},
                          {Exposure, "WM_PAINT repaints a window the system invalidated"}};
    constexpr float kQuieter = 0.2f;
    HostWindow host(40, 40, kEditorWidth, kEditorHeight);
    ASSERT_NE(host.Handle(), nullptr) << "the host window should be created";
    Kolvane plugin(nullptr);
    AEffect* effect = plugin.Effect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host.Handle(), 0.0f), 1);
    HWND editor = FindWindowExA(host.Handle(), nullptr, "IEditorWndClass", nullptr);
    ASSERT_NE(editor, nullptr) << "the editor should open inside the host window";
    ReferenceEditor reference;
    ASSERT_TRUE(WaitUntilShown(editor, reference.Colours())) << "the first display is whole";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> whileHeld = [] {};
        if (c.paint == HostValue) {
            whileHeld = [&] { effect->setParameter(effect, kMasterVolume, kQuieter); };
            reference.SetParameter(kMasterVolume, kQuieter);
        }
        HeldLock busyHost(plugin.StateLock(), whileHeld);
        if (c.paint == Exposure) {
            // Blacken the window behind the editor's back, then have it repainted.
            HDC dc = GetDC(editor);
            RECT all = {0, 0, kEditorWidth, kEditorHeight};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            ReleaseDC(editor, dc);
            InvalidateRect(editor, nullptr, FALSE);
        }
        Pixels expected = reference.Colours();
        EXPECT_TRUE(WaitUntilShown(editor, expected))
            << Differences(CaptureWindow(editor), expected)
            << " pixels differ from the in-process painting while the lock is held";
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
}

namespace {

// The committed memory of this process outside its loaded images: the surface's section is
// part of it while it exists.
double CommittedBytes() {
    double bytes = 0.0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type != MEM_IMAGE) bytes += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return bytes;
}

struct Footprint {
    DWORD gdiObjects;
    DWORD userObjects;
    double committedBytes;
};

Footprint Now() {
    return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
            GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), CommittedBytes()};
}

} // namespace

// A hundred opens and closes leave no window, no GDI object and no memory behind, and a closed
// editor holds no surface. Asking for the host's loop changes nothing on Windows: the messages
// come through the host's loop anyway, and there is no descriptor to watch.
TEST(EditorPaint, OpeningAndClosingAHundredTimesLeavesNothingBehind) {
    HostWindow host(40, 40, kEditorWidth, kEditorHeight);
    ASSERT_NE(host.Handle(), nullptr) << "the host window should be created";
    Kolvane plugin(nullptr);
    plugin.Effect()->dispatcher(plugin.Effect(), effOpen, 0, 0, nullptr, 0.0f);
    IGraphics& graphics = *plugin.Editor();
    IEditorBinding& editor = graphics;
    editor.SetHostRunsEvents(true);
    auto openAndPaint = [&] {
        HWND window = static_cast<HWND>(editor.OpenEditorWindow(host.Handle()));
        bool painted =
            window && PumpUntil([&] { return !graphics.CollectDirtyRegion(nullptr); }, 1000);
        return painted ? window : nullptr;
    };
    ASSERT_NE(openAndPaint(), nullptr) << "a first open, for what the system keeps once";
    editor.CloseEditorWindow();
    EXPECT_EQ(graphics.Surface(), nullptr) << "a closed editor holds no surface";
    const Footprint before = Now();

    double openBytes = 0.0;
    double closedBytes = 0.0;
    for (int round = 0; round < 100; ++round) {
        HWND window = openAndPaint();
        ASSERT_NE(window, nullptr) << "open number " << round + 1 << " opens and paints";
        ASSERT_NE(graphics.Surface(), nullptr) << "an open editor has its surface";
        EXPECT_EQ(editor.EventDescriptor(), -1) << "there is no descriptor to watch";
        editor.RunHostEvents(); // nothing to run: the window's own messages did it all
        HDC surfaceContext = static_cast<HDC>(graphics.Surface()->DeviceContext());
        HGDIOBJ section = GetCurrentObject(surfaceContext, OBJ_BITMAP);
        openBytes = CommittedBytes();
        editor.CloseEditorWindow();
        EXPECT_FALSE(IsWindow(window)) << "closing destroys the window";
        EXPECT_EQ(graphics.Surface(), nullptr) << "and frees the surface";
        EXPECT_EQ(GetObjectType(surfaceContext), 0u) << "with its device context";
        EXPECT_EQ(GetObjectType(section), 0u) << "and its bitmap";
        closedBytes = CommittedBytes();
    }
    const Footprint after = Now();
    EXPECT_EQ(FindWindowExA(host.Handle(), nullptr, "IEditorWndClass", nullptr), nullptr)
        << "no editor window is left in the host window";
    EXPECT_EQ(after.gdiObjects, before.gdiObjects) << "no device context or bitmap is left";
    EXPECT_EQ(after.userObjects, before.userObjects) << "no window or timer is left";
    EXPECT_GE(openBytes - closedBytes, double{kEditorWidth} * kEditorHeight * 4)
        << "the surface's memory goes back when the editor closes";
    EXPECT_LT(after.committedBytes - before.committedBytes, 1024.0 * 1024)
        << "a hundred opens leave no memory behind";
}
