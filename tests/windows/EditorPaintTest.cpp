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
