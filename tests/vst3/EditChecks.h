// What both editor tests expect the host to have heard of one drag on a knob, idle or while its
// audio thread processes.
#pragma once

#include "HostAudioThread.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// The drag tests' parameter: whether the host's audio thread processes beside the editor.
inline std::string HostActivity(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Processing" : "Idle";
}

// The drag reached the host as one edit of `id`: beginEdit, only performEdit calls, endEdit,
// every one on `uiThread`; the value rose from `before`, and the last performEdit carries what
// the controller shows, also once `audio` (when processing) has passed every edit on.
inline void ExpectOneRisingEdit(Vst3Instance& plugin, HostAudioThread* audio, vst3::ParamID id,
                                double before, std::thread::id uiThread) {
    if (audio) {
        EXPECT_TRUE(audio->CaughtUp()) << "the audio thread runs and passes every edit on";
        EXPECT_EQ(audio->Refusals(), 0) << "every block is processed";
    }
    const std::string kinds = plugin.handler.KindsFor(id);
    ASSERT_GE(kinds.size(), 3u) << "begin, perform and end; the host heard '" << kinds << "'";
    EXPECT_EQ(kinds.front(), 'b') << "the drag opens with beginEdit";
    EXPECT_EQ(kinds.substr(1, kinds.size() - 2), std::string(kinds.size() - 2, 'p'))
        << "only performEdit calls lie between";
    EXPECT_EQ(kinds.back(), 'e') << "the drag closes with endEdit";
    double performed = -1.0;
    for (const RecordingHandler::Call& call : plugin.handler.Calls()) {
        if (call.id != id || call.kind == 'r' || call.kind == 'l') continue;
        EXPECT_EQ(call.thread, uiThread) << "the plug-in calls its handler on the UI thread";
        if (call.kind == 'p') performed = call.value;
    }
    const double shown = plugin.controller->getParamNormalized(id);
    EXPECT_GT(shown, before) << "dragging the knob up raises its value";
    EXPECT_EQ(performed, shown) << "the last performEdit carries the value the controller shows";
}
