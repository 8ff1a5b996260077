// The factory's class listing and instance creation.
#include "Vst3Factory.h"

#include "FixedText.h"
#include "PluginInstance.h"
#include "Vst3Component.h"
#include "Vst3Names.h"
#include "Vst3Text.h"

#include <cstring>
#include <new>

namespace {
// Goes into the category field of each class record; hosts compare this exact text to recognise an
// audio plug-in.
constexpr const char* kAudioModuleClass = "Audio Module Class";
// Used only by the check below, never written into a record.
constexpr uint32_t kDistributable = 1 << 0;
// Our processor and controller are one object: it cannot be split across processes.
constexpr uint32_t kClassFlags = 0;
// Stops the build if kClassFlags ever gains this bit while one object still serves as both
// processor and controller.
static_assert((kClassFlags & kDistributable) == 0);

// A text into one of a record's fixed char fields, always terminated.
template <size_t Size> void CopyField(char (&field)[Size], const char* text) {
    // Size is deduced from the array itself, so each field brings its own bound; passing a plain
    // pointer would not compile.
    CopyFixedText(field, static_cast<int>(Size), text);
}

const char* Subcategories() {
    // The bar separates subcategories, so an instrument is listed under two and an effect under
    // one.
    return DescribeProduct().isInstrument ? "Instrument|Synth" : "Fx";
}

// A template because the three class record types have these fields in common; each caller clears
// its record first.
template <typename Info> void FillCommon(Info* info) {
    // The id is raw bytes, not text: a text copy would add a terminator or stop at a zero byte.
    std::memcpy(info->cid, kolvane_vst3::kProcessorClassId.bytes, sizeof info->cid);
    info->cardinality = vst3::kManyInstances;
    CopyField(info->category, kAudioModuleClass);
}
} // namespace

Vst3Factory* Vst3Factory::Acquire() {
    // Built on the first call and shared by all later ones; C++ makes this initialisation
    // thread-safe.
    static Vst3Factory factory;
    return &factory;
}

vst3::tresult VST3_API Vst3Factory::queryInterface(const char* asked, void** object) {
    if (!object) return vst3::kInvalidArgument;
    // The four interfaces form one single-inheritance chain, so the same pointer serves each id.
    // No addRef is needed, since the count is a constant 1.
    if (vst3::FUnknown::iid.Matches(asked) || vst3::IPluginFactory::iid.Matches(asked) ||
        vst3::IPluginFactory2::iid.Matches(asked) || vst3::IPluginFactory3::iid.Matches(asked)) {
        *object = this;
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::tresult VST3_API Vst3Factory::getFactoryInfo(vst3::PFactoryInfo* info) {
    if (!info) return vst3::kInvalidArgument;
    *info = {};
    CopyField(info->vendor, DescribeProduct().vendor);
    CopyField(info->url, kolvane_vst3::kUrl);
    // Announces Unicode class records, which getClassInfoUnicode fills.
    info->flags = vst3::kFactoryUnicode;
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Factory::getClassInfo(int32_t index, vst3::PClassInfo* info) {
    // countClasses answers 1, so index 0 is the only valid one; a refused call leaves the record
    // untouched.
    if (!info || index != 0) return vst3::kInvalidArgument;
    *info = {};
    FillCommon(info);
    CopyField(info->name, DescribeProduct().name);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Factory::getClassInfo2(int32_t index, vst3::PClassInfo2* info) {
    if (!info || index != 0) return vst3::kInvalidArgument;
    *info = {};
    FillCommon(info);
    CopyField(info->name, DescribeProduct().name);
    info->classFlags = kClassFlags;
    CopyField(info->subCategories, Subcategories());
    CopyField(info->vendor, DescribeProduct().vendor);
    CopyField(info->version, KOLVANE_VERSION);
    CopyField(info->sdkVersion, kolvane_vst3::kSdkVersion);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Factory::getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) {
    if (!info || index != 0) return vst3::kInvalidArgument;
    *info = {};
    FillCommon(info);
    // 64 counts UTF-16 units, not bytes: at most 63 units of text and the terminator.
    // Subcategories remain a char field even in this record, hence CopyField there.
    CopyToUtf16(DescribeProduct().name, info->name, 64);
    info->classFlags = kClassFlags;
    CopyField(info->subCategories, Subcategories());
    CopyToUtf16(DescribeProduct().vendor, info->vendor, 64);
    CopyToUtf16(KOLVANE_VERSION, info->version, 64);
    CopyToUtf16(kolvane_vst3::kSdkVersion, info->sdkVersion, 64);
    return vst3::kResultOk;
}

vst3::tresult VST3_API Vst3Factory::createInstance(vst3::FIDString cid, vst3::FIDString asked,
                                                   void** object) {
    if (!object) return vst3::kInvalidArgument;
    *object = nullptr;
    // The output was cleared first, so every failure from here on leaves the caller with null
    // rather than a stale pointer.
    if (!kolvane_vst3::kProcessorClassId.Matches(cid)) return vst3::kNoInterface;
    Vst3Component* component = nullptr;
    try {
        component = new Vst3Component();
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a result code instead of an exception passing through the
        // host's call.
        return vst3::kOutOfMemory;
    }
    // The caller's reference comes from queryInterface; ours goes.
    const vst3::tresult result = component->queryInterface(asked, object);
    // If the query refused the interface, no caller's reference was added and this release gives
    // up the last one.
    component->release();
    return result;
}
