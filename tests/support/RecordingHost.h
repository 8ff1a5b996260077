// A VST 2.4 host callback for in-process instances that records the editor's edit notifications.
#pragma once

#include "VstAbi.h"

#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

// One edit notification the plug-in sent: begin-edit, automate (with its value) or end-edit,
// and the thread it came on. Two are equal when they say the same, whatever their threads.
struct EditCall {
    VstInt32 opcode;
    VstInt32 index;
    float value;
    std::thread::id thread;
};

inline bool operator==(const EditCall& a, const EditCall& b) {
    return a.opcode == b.opcode && a.index == b.index && a.value == b.value;
}

inline void PrintTo(const EditCall& call, std::ostream* out) {
    const char* name = call.opcode == audioMasterBeginEdit ? "begin"
                       : call.opcode == audioMasterEndEdit ? "end"
                                                           : "automate";
    *out << name << "(" << call.index;
    if (call.opcode == audioMasterAutomate) *out << ", " << call.value;
    *out << ")";
}

inline EditCall Begin(int index) {
    return EditCall{audioMasterBeginEdit, index, 0.0f, std::thread::id()};
}

inline EditCall Automate(int index, float value) {
    return EditCall{audioMasterAutomate, index, value, std::thread::id()};
}

inline EditCall End(int index) {
    return EditCall{audioMasterEndEdit, index, 0.0f, std::thread::id()};
}

// Found through the AEffect's user field; records the edit notifications, answers 0 to all.
class RecordingHost {
public:
    static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr, void*, float opt) {
        auto* self = effect ? static_cast<RecordingHost*>(effect->user) : nullptr;
        bool edit = opcode == audioMasterBeginEdit || opcode == audioMasterAutomate ||
                    opcode == audioMasterEndEdit;
        if (!self || !edit) return 0;
        std::lock_guard<std::mutex> hold(self->lock);
        self->calls.push_back(EditCall{opcode, index, opcode == audioMasterAutomate ? opt : 0.0f,
                                       std::this_thread::get_id()});
        return 0;
    }
    std::vector<EditCall> Calls() {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    bool EndsWithEndEdit() {
        std::lock_guard<std::mutex> hold(lock);
        return !calls.empty() && calls.back().opcode == audioMasterEndEdit;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock);
        calls.clear();
    }

private:
    std::mutex lock;
    std::vector<EditCall> calls;
};
