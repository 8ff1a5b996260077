// The host's side of VST 3 calls, as a test host makes them: a view's frame, a memory stream, an
// event list, parameter changes, and a component handler that records what the plug-in tells it.
#pragma once

#include "Vst3Interfaces.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host object that lives on the test's stack: counting references does nothing.
template <typename Interface> class StackObject : public Interface {
public:
    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override {
        if (vst3::FUnknown::iid.Matches(asked) || Interface::iid.Matches(asked)) {
            *object = static_cast<Interface*>(this);
            return vst3::kResultOk;
        }
        *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }
};

// The host's frame around a view: it refuses resizes (the view keeps one size) and counts the
// references the view holds on it. Host UI thread only.
class HostFrame : public vst3::IPlugFrame {
public:
    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override;
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    vst3::tresult VST3_API resizeView(vst3::IPlugView*, vst3::ViewRect*) override {
        return vst3::kResultFalse;
    }

    uint32_t references = 1;
};

// A stream over bytes in memory; `pieceLimit` caps each read and write, as some hosts' do.
class MemoryStream : public StackObject<vst3::IBStream> {
public:
    explicit MemoryStream(std::vector<uint8_t> initial = {}, int32_t pieceLimit = 1 << 30);
    vst3::tresult VST3_API read(void* buffer, int32_t count, int32_t* done) override;
    vst3::tresult VST3_API write(void* buffer, int32_t count, int32_t* done) override;
    vst3::tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) override;
    vst3::tresult VST3_API tell(int64_t* position) override;

    std::vector<uint8_t> bytes;
    size_t position = 0;
    int32_t pieceLimit;
};

class EventList : public StackObject<vst3::IEventList> {
public:
    int32_t VST3_API getEventCount() override { return static_cast<int32_t>(events.size()); }
    vst3::tresult VST3_API getEvent(int32_t index, vst3::Event* event) override;
    vst3::tresult VST3_API addEvent(vst3::Event* event) override;

    void NoteOn(int offset, int channel, int pitch, float velocity);
    void NoteOff(int offset, int channel, int pitch, float velocity);
    std::vector<vst3::Event> events;
};

class ParamQueue : public StackObject<vst3::IParamValueQueue> {
public:
    explicit ParamQueue(vst3::ParamID queued) : id(queued) {}
    vst3::ParamID VST3_API getParameterId() override { return id; }
    int32_t VST3_API getPointCount() override { return static_cast<int32_t>(points.size()); }
    vst3::tresult VST3_API getPoint(int32_t index, int32_t* offset,
                                    vst3::ParamValue* value) override;
    vst3::tresult VST3_API addPoint(int32_t offset, vst3::ParamValue value,
                                    int32_t* index) override;

    struct Point {
        int32_t offset;
        double value;
    };
    vst3::ParamID id;
    std::vector<Point> points;
};

class ParameterChanges : public StackObject<vst3::IParameterChanges> {
public:
    int32_t VST3_API getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    vst3::IParamValueQueue* VST3_API getParameterData(int32_t index) override;
    vst3::IParamValueQueue* VST3_API addParameterData(const vst3::ParamID* id,
                                                      int32_t* index) override;
    // The queue of `id`, made on first use; points go in offset order.
    void Add(vst3::ParamID id, int offset, double value);
    std::vector<ParamQueue> queues;
};

// Records the edits and restarts the plug-in sends, from whichever thread sends them.
class RecordingHandler : public vst3::IComponentHandler, public vst3::IUnitHandler {
public:
    struct Call {
        char kind; // 'b'egin, 'p'erform, 'e'nd, 'r'estart, 'l'ist change
        uint32_t id;
        double value;
        std::thread::id thread; // the thread the plug-in called on
    };

    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override;
    uint32_t VST3_API addRef() override { return ++references; }
    uint32_t VST3_API release() override { return --references; }
    vst3::tresult VST3_API beginEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API endEdit(vst3::ParamID id) override;
    vst3::tresult VST3_API restartComponent(int32_t flags) override;
    vst3::tresult VST3_API notifyUnitSelection(vst3::UnitID) override { return vst3::kResultOk; }
    vst3::tresult VST3_API notifyProgramListChange(vst3::ProgramListID list,
                                                   int32_t program) override;

    std::vector<Call> Calls();
    // The kinds of the calls about parameter `id`, in order, e.g. "bppe".
    std::string KindsFor(uint32_t id);
    // Whether the last edit call about `id` is endEdit.
    bool EditEnded(uint32_t id);
    void Clear();
    std::atomic<uint32_t> references{1};

private:
    void Record(char kind, uint32_t id, double value);
    std::mutex mutex;
    std::vector<Call> calls;
};
