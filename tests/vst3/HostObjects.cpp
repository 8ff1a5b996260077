// The test host's frame, stream, event list, parameter changes and recording handler.
#include "HostObjects.h"

#include <algorithm>
#include <cstring>
#include <string>

// These objects stand in for the host's side of the plug-in interfaces, keeping everything in
// plain containers that a test can fill or inspect. The stream is a byte vector with one position
// shared by reading and writing, and it moves at most `pieceLimit` bytes per call. Events and
// parameter points are handed out by index in the order they were added. The handler logs each
// call with its thread under a mutex, so the audio thread can read the log while the UI thread
// adds to it.
MemoryStream::MemoryStream(std::vector<uint8_t> initial, int32_t limit)
    : bytes(std::move(initial)), pieceLimit(limit) {}

vst3::tresult VST3_API MemoryStream::read(void* buffer, int32_t count, int32_t* done) {
    // A seek may leave the position past the end; the min then gives 0 left instead of wrapping
    // the unsigned subtraction.
    const size_t left = bytes.size() - std::min(position, bytes.size());
    // With 10 bytes, position 8, count 5 and a limit of 3, n is 2. A negative count becomes 0
    // before the cast, which would otherwise make it huge. A short read still returns kResultOk,
    // so the caller must look at `done`.
    const size_t n =
        std::min({left, static_cast<size_t>(std::max(count, 0)), static_cast<size_t>(pieceLimit)});
    if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (done) *done = static_cast<int32_t>(n);
    return vst3::kResultOk;
}

vst3::tresult VST3_API MemoryStream::write(void* buffer, int32_t count, int32_t* done) {
    const size_t n =
        std::min(static_cast<size_t>(std::max(count, 0)), static_cast<size_t>(pieceLimit));
    // Writing inside the stream overwrites, and only the part past the end grows it. After a seek
    // beyond the end the gap is filled with zeros: 10 bytes, position 12 and 3 written give 15
    // bytes, with 10 and 11 zero.
    if (bytes.size() < position + n) bytes.resize(position + n);
    if (n > 0) std::memcpy(bytes.data() + position, buffer, n);
    position += n;
    if (done) *done = static_cast<int32_t>(n);
    return vst3::kResultOk;
}

vst3::tresult VST3_API MemoryStream::seek(int64_t to, int32_t mode, int64_t* result) {
    // Mode 0 counts from the start, 1 from the current position, and any other value from the end:
    // with 10 bytes, mode 2 and -4 lead to position 6.
    const int64_t base = mode == 0   ? 0
                         : mode == 1 ? static_cast<int64_t>(position)
                                     : static_cast<int64_t>(bytes.size());
    // Only a target before the start is refused, and the position then stays as it was.
    if (base + to < 0) return vst3::kInvalidArgument;
    position = static_cast<size_t>(base + to);
    if (result) *result = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

vst3::tresult VST3_API MemoryStream::tell(int64_t* at) {
    if (at) *at = static_cast<int64_t>(position);
    return vst3::kResultOk;
}

vst3::tresult VST3_API EventList::getEvent(int32_t index, vst3::Event* event) {
    if (index < 0 || index >= getEventCount() || !event) return vst3::kInvalidArgument;
    *event = events[static_cast<size_t>(index)];
    return vst3::kResultOk;
}

vst3::tresult VST3_API EventList::addEvent(vst3::Event* event) {
    events.push_back(*event);
    return vst3::kResultOk;
}

void EventList::NoteOn(int offset, int channel, int pitch, float velocity) {
    vst3::Event event = {};
    event.sampleOffset = offset;
    event.type = vst3::kNoteOnEvent;
    // The last field, the note id, is -1 for a note without an id, so a note-off is matched by
    // channel and pitch.
    event.noteOn = {
        static_cast<int16_t>(channel), static_cast<int16_t>(pitch), 0.0f, velocity, 0, -1};
    events.push_back(event);
}

void EventList::NoteOff(int offset, int channel, int pitch, float velocity) {
    vst3::Event event = {};
    event.sampleOffset = offset;
    event.type = vst3::kNoteOffEvent;
    // The field order differs from noteOn: velocity and note id come before the tuning.
    event.noteOff = {static_cast<int16_t>(channel), static_cast<int16_t>(pitch), velocity, -1,
                     0.0f};
    events.push_back(event);
}

vst3::tresult VST3_API ParamQueue::getPoint(int32_t index, int32_t* offset,
                                            vst3::ParamValue* value) {
    if (index < 0 || index >= getPointCount()) return vst3::kInvalidArgument;
    *offset = points[static_cast<size_t>(index)].offset;
    *value = points[static_cast<size_t>(index)].value;
    return vst3::kResultOk;
}

vst3::tresult VST3_API ParamQueue::addPoint(int32_t offset, vst3::ParamValue value,
                                            int32_t* index) {
    points.push_back({offset, value});
    if (index) *index = getPointCount() - 1;
    return vst3::kResultOk;
}

vst3::IParamValueQueue* VST3_API ParameterChanges::getParameterData(int32_t index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return &queues[static_cast<size_t>(index)];
}

vst3::IParamValueQueue* VST3_API ParameterChanges::addParameterData(const vst3::ParamID* id,
                                                                    int32_t* index) {
    // This opens a new queue even when one for the id exists; Add is the one that reuses queues.
    queues.emplace_back(*id);
    if (index) *index = getParameterCount() - 1;
    return &queues.back();
}

// Keeps one queue per parameter, as a block's changes are grouped by id. Two edits of one knob,
// 0.4 then 0.6 at offset 0, become one queue with two points in that order, so the later value
// comes last.
void ParameterChanges::Add(vst3::ParamID id, int offset, double value) {
    for (ParamQueue& queue : queues)
        if (queue.id == id) {
            queue.points.push_back({offset, value});
            return;
        }
    queues.emplace_back(id);
    queues.back().points.push_back({offset, value});
}

vst3::tresult VST3_API HostFrame::queryInterface(const char* asked, void** object) {
    if (vst3::FUnknown::iid.Matches(asked) || vst3::IPlugFrame::iid.Matches(asked)) {
        *object = static_cast<vst3::IPlugFrame*>(this);
        // The caller receives a counted reference and must release it; tests compare `references`
        // to find one that was kept.
        addRef();
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::tresult VST3_API RecordingHandler::queryInterface(const char* asked, void** object) {
    // FUnknown is answered through the IComponentHandler base, so asking for it twice yields the
    // same pointer although the object has two interface bases.
    if (vst3::FUnknown::iid.Matches(asked) || vst3::IComponentHandler::iid.Matches(asked)) {
        *object = static_cast<vst3::IComponentHandler*>(this);
    } else if (vst3::IUnitHandler::iid.Matches(asked)) {
        *object = static_cast<vst3::IUnitHandler*>(this);
    } else {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    addRef();
    return vst3::kResultOk;
}

vst3::tresult VST3_API RecordingHandler::beginEdit(vst3::ParamID id) {
    Record('b', id, 0.0);
    return vst3::kResultOk;
}

vst3::tresult VST3_API RecordingHandler::performEdit(vst3::ParamID id, vst3::ParamValue value) {
    Record('p', id, value);
    return vst3::kResultOk;
}

vst3::tresult VST3_API RecordingHandler::endEdit(vst3::ParamID id) {
    Record('e', id, 0.0);
    return vst3::kResultOk;
}

vst3::tresult VST3_API RecordingHandler::restartComponent(int32_t flags) {
    // The flags travel in the value field, and the id 0 is a filler, not a parameter.
    Record('r', 0, flags);
    return vst3::kResultOk;
}

vst3::tresult VST3_API RecordingHandler::notifyProgramListChange(vst3::ProgramListID list,
                                                                 int32_t program) {
    // Here the id field holds a program list id and the value the program index.
    Record('l', static_cast<uint32_t>(list), program);
    return vst3::kResultOk;
}

void RecordingHandler::Record(char kind, uint32_t id, double value) {
    std::lock_guard<std::mutex> hold(mutex);
    calls.push_back({kind, id, value, std::this_thread::get_id()});
}

// Returns a copy made under the lock, so callers can walk it while another thread records.
std::vector<RecordingHandler::Call> RecordingHandler::Calls() {
    std::lock_guard<std::mutex> hold(mutex);
    return calls;
}

// Calls of kind 'r' and 'l' are left out because their id field is no parameter id; a restart
// would otherwise show up under parameter 0. A drag with two moves reads "bppe".
std::string RecordingHandler::KindsFor(uint32_t id) {
    std::string kinds;
    for (const Call& call : Calls())
        if (call.id == id && call.kind != 'r' && call.kind != 'l') kinds += call.kind;
    return kinds;
}

// Looks at the last call only: "bpp" is still open, "bppe" has ended, and a new 'b' after it makes
// this false again.
bool RecordingHandler::EditEnded(uint32_t id) {
    const std::string kinds = KindsFor(id);
    return !kinds.empty() && kinds.back() == 'e';
}

void RecordingHandler::Clear() {
    std::lock_guard<std::mutex> hold(mutex);
    calls.clear();
}
