// Our declarations of the VST 3 interfaces an instrument and its host call, with their ids.
// Each is a table of pure virtual methods in the published slot order: no data, no virtual
// destructor (it would add slots), so GCC and MinGW lay the table out as COM does.
#pragma once

#include "Vst3Records.h"

namespace vst3 {

// Root of every interface here: its three slots open each table, so any interface pointer can be
// used as an FUnknown. Each derived class declares its own `iid`, which hides this one, so name
// the class when comparing ids.
class FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // `asked` points at the raw bytes of an id, not at text, despite its type. On success the
    // caller owns one reference to what it gets and must release it.
    virtual tresult VST3_API queryInterface(const char* asked, void** object) = 0;
    virtual uint32_t VST3_API addRef() = 0;
    // Returns the references left; the caller must not use its pointer afterwards, since the
    // object may be gone.
    virtual uint32_t VST3_API release() = 0;
};

// Not the global IPluginBase that Vst3View drives the editor through; only the namespace tells
// them apart. IComponent and IEditController both derive from this one without virtual
// inheritance, so an object implementing both contains it twice, and a conversion to it or to
// FUnknown must name the path.
class IPluginBase : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult VST3_API initialize(FUnknown* context) = 0;
    virtual tresult VST3_API terminate() = 0;
};

// Its methods take slots 3 to 6, counted from 0 after FUnknown's three. Reordering them, or
// inserting one, would make hosts call the wrong function.
class IPluginFactory : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t VST3_API countClasses() = 0;
    virtual tresult VST3_API getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Both ids are raw bytes passed as FIDString. The parameter `iid` hides the class constant of
    // the same name, which is why the factory's override calls it `asked`.
    virtual tresult VST3_API createInstance(FIDString cid, FIDString iid, void** object) = 0;
};

// Extends by inheritance: slot 7 is added after the older seven, so a pointer to this also works
// for a host that knows only IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr Uid iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult VST3_API getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

// Adds slots 8 and 9 in the same way, which lets Vst3Factory answer all the factory ids with one
// pointer.
class IPluginFactory3 : public IPluginFactory2 {
public:
    static constexpr Uid iid = MakeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
    virtual tresult VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult VST3_API setHostContext(FUnknown* context) = 0;
};

// Reads and writes may move fewer bytes than asked and report the real number through the last
// pointer, so callers loop as ReadToEnd and WriteAll do.
class IBStream : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    virtual tresult VST3_API read(void* buffer, int32_t count, int32_t* read) = 0;
    // The buffer is not const although it is only a source, so WriteAll has to cast const away.
    virtual tresult VST3_API write(void* buffer, int32_t count, int32_t* written) = 0;
    virtual tresult VST3_API seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult VST3_API tell(int64_t* position) = 0;
};

// The processing half's setup and state; its own slots start at 5, after FUnknown's three and
// IPluginBase's two.
class IComponent : public IPluginBase {
public:
    static constexpr Uid iid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    // Receives the raw bytes of a class id, without a terminator.
    virtual tresult VST3_API getControllerClassId(char* classId) = 0;
    virtual tresult VST3_API setIoMode(IoMode mode) = 0;
    virtual int32_t VST3_API getBusCount(MediaType type, BusDirection direction) = 0;
    virtual tresult VST3_API getBusInfo(MediaType type, BusDirection direction, int32_t index,
                                        BusInfo* info) = 0;
    virtual tresult VST3_API getRoutingInfo(RoutingInfo* in, RoutingInfo* out) = 0;
    virtual tresult VST3_API activateBus(MediaType type, BusDirection direction, int32_t index,
                                         TBool state) = 0;
    virtual tresult VST3_API setActive(TBool state) = 0;
    // IEditController declares setState and getState with the same signatures. In a class that
    // implements both interfaces, one override therefore answers both, and it cannot tell which
    // one the host called through.
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
};

// Derives straight from FUnknown, not from IComponent, so a host holding the component gets here
// through queryInterface. An object implementing both has a separate table pointer for each.
class IAudioProcessor : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // The two counts are the lengths of the arrays before them.
    virtual tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult VST3_API getBusArrangement(BusDirection direction, int32_t index,
                                               SpeakerArrangement* arrangement) = 0;
    virtual tresult VST3_API canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t VST3_API getLatencySamples() = 0;
    virtual tresult VST3_API setupProcessing(ProcessSetup* setup) = 0;
    virtual tresult VST3_API setProcessing(TBool state) = 0;
    // Runs on the host's audio thread, so an implementation must not block or wait there.
    virtual tresult VST3_API process(ProcessData* data) = 0;
    virtual uint32_t VST3_API getTailSamples() = 0;
};

// One question under an id of its own, which leaves IAudioProcessor's table unchanged; hosts find
// out by query whether a plug-in answers it.
class IProcessContextRequirements : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
    virtual uint32_t VST3_API getProcessContextRequirements() = 0;
};

// Implemented by the host and called by the plug-in, which receives it through
// setComponentHandler.
class IComponentHandler : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    // Opens a user's gesture on one parameter; performEdit calls follow and endEdit closes it, so
    // a host can record the gesture as one.
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue normalized) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32_t flags) = 0;
};

// Also the host's side: the plug-in calls it to report a changed unit or program list.
class IUnitHandler : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
    virtual tresult VST3_API notifyUnitSelection(UnitID unit) = 0;
    virtual tresult VST3_API notifyProgramListChange(ProgramListID list, int32_t program) = 0;
};

// Declared early because createView below returns a pointer to it, while its definition comes
// after IPlugFrame.
class IPlugView;

// The editing half. Values cross it normalized, from 0 to 1, and only the two conversion methods
// deal in plain units.
class IEditController : public IPluginBase {
public:
    static constexpr Uid iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // Hands the controller the processor's state, apart from the controller's own state in
    // setState.
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32_t index, ParameterInfo* info) = 0;
    // No length comes with the text buffer: VST 3 fixes it at 128 UTF-16 units, terminator
    // included, and the writer must keep to that.
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue normalized,
                                                   char16* text) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, char16* text,
                                                   ParamValue* normalized) = 0;
    // Returns the value itself, so there is no result code to report an unknown id with.
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue normalized) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plain) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue normalized) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    // The returned view already carries one reference for the caller, which is why Vst3View's
    // count starts at 1.
    virtual IPlugView* VST3_API createView(FIDString name) = 0;
};

// Turns a MIDI controller on a bus and channel into a parameter id, so the controller then arrives
// as parameter changes instead of as an event.
class IMidiMapping : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
    virtual tresult VST3_API getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                                         CtrlNumber controller, ParamID* id) = 0;
};

// Describes units and their program lists. Lists are found by index but asked about by id, and the
// two need not be equal: kProgramListId is 1, while the first index is 0.
class IUnitInfo : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
    virtual int32_t VST3_API getUnitCount() = 0;
    virtual tresult VST3_API getUnitInfo(int32_t index, UnitInfo* info) = 0;
    virtual int32_t VST3_API getProgramListCount() = 0;
    virtual tresult VST3_API getProgramListInfo(int32_t index, ProgramListInfo* info) = 0;
    virtual tresult VST3_API getProgramName(ProgramListID list, int32_t program, char16* name) = 0;
    virtual tresult VST3_API getProgramInfo(ProgramListID list, int32_t program,
                                            const char* attribute, char16* value) = 0;
    virtual tresult VST3_API hasProgramPitchNames(ProgramListID list, int32_t program) = 0;
    virtual tresult VST3_API getProgramPitchName(ProgramListID list, int32_t program, int16_t pitch,
                                                 char16* name) = 0;
    virtual UnitID VST3_API getSelectedUnit() = 0;
    virtual tresult VST3_API selectUnit(UnitID unit) = 0;
    virtual tresult VST3_API getUnitByBus(MediaType type, BusDirection direction, int32_t bus,
                                          int32_t channel, UnitID* unit) = 0;
    // The first argument may be a program list's id or a unit's, hence the plain integer type.
    virtual tresult VST3_API setUnitProgramData(int32_t listOrUnit, int32_t program,
                                                IBStream* data) = 0;
};

// A block's events, such as notes. Valid indices run from 0 to getEventCount() - 1.
class IEventList : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
    virtual int32_t VST3_API getEventCount() = 0;
    // Fills a record the caller provides.
    virtual tresult VST3_API getEvent(int32_t index, Event* event) = 0;
    virtual tresult VST3_API addEvent(Event* event) = 0;
};

// The changes of one parameter within a block, each point placed by its sample offset from the
// block's start.
class IParamValueQueue : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID VST3_API getParameterId() = 0;
    virtual int32_t VST3_API getPointCount() = 0;
    virtual tresult VST3_API getPoint(int32_t index, int32_t* sampleOffset, ParamValue* value) = 0;
    virtual tresult VST3_API addPoint(int32_t sampleOffset, ParamValue value, int32_t* index) = 0;
};

// Holds one queue per changed parameter. `index` here counts queues, not parameters; the
// parameter's id comes from the queue itself.
class IParameterChanges : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* VST3_API getParameterData(int32_t index) = 0;
    // The id is passed by pointer but only read; the new queue's position comes back through
    // `index`.
    virtual IParamValueQueue* VST3_API addParameterData(const ParamID* id, int32_t* index) = 0;
};

// The host's side of a view, handed over by setFrame. Vst3View also queries it for the run loop.
class IPlugFrame : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    virtual tresult VST3_API resizeView(IPlugView* view, ViewRect* size) = 0;
};

// For Vst3View the order of calls matters: setFrame before attached, or no run loop is found, and
// removed before the next attached.
class IPlugView : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult VST3_API isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3_API attached(void* parent, FIDString type) = 0;
    virtual tresult VST3_API removed() = 0;
    virtual tresult VST3_API onWheel(float distance) = 0;
    virtual tresult VST3_API onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult VST3_API onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    // The rectangle holds edges, not a width and height: the width is right minus left.
    virtual tresult VST3_API getSize(ViewRect* size) = 0;
    virtual tresult VST3_API onSize(ViewRect* newSize) = 0;
    virtual tresult VST3_API onFocus(TBool state) = 0;
    virtual tresult VST3_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3_API canResize() = 0;
    virtual tresult VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

// The host's run loop of the Linux UI thread and the two handlers it calls back.
class IEventHandler : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    virtual void VST3_API onFDIsSet(int fd) = 0;
};

// A base separate from IEventHandler. Vst3View derives from both, so it has a table pointer for
// each and must cast when it is queried.
class ITimerHandler : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void VST3_API onTimer() = 0;
};

// Implemented by the host. It calls the registered handlers later, so each must be unregistered
// before its object goes away, as Vst3View::removed does.
class IRunLoop : public FUnknown {
public:
    static constexpr Uid iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult VST3_API registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult VST3_API registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

// The documented example: IComponent's id in each platform's byte order.
#if defined(_WIN32)
static_assert(IComponent::iid.bytes[0] == 0x31 && IComponent::iid.bytes[3] == char(0xE8) &&
              IComponent::iid.bytes[4] == char(0xD5) && IComponent::iid.bytes[7] == 0x43 &&
              IComponent::iid.bytes[8] == char(0x92) && IComponent::iid.bytes[15] == 0x02);
#else
// Here each word is stored from its highest byte: 0xE831FF31 becomes E8 31 FF 31. On Windows the
// first word is reversed to 31 FF 31 E8, and the second, 0xF2D54301, is reversed within each half
// to D5 F2 01 43; the last eight bytes are equal in both. The char casts matter where char is
// signed, since 0xE8 is then stored as a negative number and would not equal the plain integer.
static_assert(IComponent::iid.bytes[0] == char(0xE8) && IComponent::iid.bytes[3] == 0x31 &&
              IComponent::iid.bytes[4] == char(0xF2) && IComponent::iid.bytes[7] == 0x01 &&
              IComponent::iid.bytes[8] == char(0x92) && IComponent::iid.bytes[15] == 0x02);
#endif
// Interfaces are one table pointer.
static_assert(sizeof(IEditController) == sizeof(void*));

} // namespace vst3
