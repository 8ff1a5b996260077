// The module's one factory: it lists Kolvane's class and makes its instances.
#pragma once

#include "Vst3Interfaces.h"

class Vst3Factory final : public vst3::IPluginFactory3 {
public:
    // The module's factory with one more reference for the caller; never null.
    static Vst3Factory* Acquire();

    vst3::tresult VST3_API queryInterface(const char* asked, void** object) override;
    // The factory lives as long as the module: counting only keeps hosts' pairs balanced.
    uint32_t VST3_API addRef() override { return 1; }
    uint32_t VST3_API release() override { return 1; }

    vst3::tresult VST3_API getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t VST3_API countClasses() override { return 1; }
    vst3::tresult VST3_API getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    vst3::tresult VST3_API createInstance(vst3::FIDString cid, vst3::FIDString asked,
                                          void** object) override;
    vst3::tresult VST3_API getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
    vst3::tresult VST3_API getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
    vst3::tresult VST3_API setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }
};
