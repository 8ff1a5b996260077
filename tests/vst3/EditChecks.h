// What both editor tests expect the host to have heard of one drag on a knob.
#pragma once

#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// The drag reached the host as one edit of `id`: beginEdit, only performEdit calls, endEdit,
// every one on `uiThread`; the value rose from `before`, and the last performEdit carries what
// the controller shows.
inline void ExpectOneRisingEdit(Vst3Instance& plugin, vst3::ParamID id, double before,
                                std::thread::id uiThread) {
    const std::string kinds = plugin.handler.KindsFor(id);
    ASSERT_GE(kinds.size(), 3u) << "begin, perform and end; the host heard '" << kinds << "'";
    EXPECT_EQ(kinds.front(), 'b') << "the drag opens with beginEdit";
    EXPECT_EQ(kinds.substr(1, kinds.size() - 2), std::string(kinds.size() - 2, 'p'))
        << "only performEdit calls lie between";
    EXPECT_EQ(kinds.back(), 'e') << "the drag closes with endEdit";
    double performed = -1.0;
    for (const RecordingHandler::Call& call : plugin.handler.Calls()) {
        if (call.id != id) continue;
        EXPECT_EQ(call.thread, uiThread) << "the plug-in calls its handler on the UI thread";
        if (call.kind == 'p') performed = call.value;
    }
    const double shown = plugin.controller->getParamNormalized(id);
    EXPECT_GT(shown, before) << "dragging the knob up raises its value";
    EXPECT_EQ(performed, shown) << "the last performEdit carries the value the controller shows";
}
