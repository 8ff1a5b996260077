// What a VST 3 host reads and sets through the controller, the unit info and the component's
// state: the factory's listing, the parameter table and its texts, the program list, the MIDI
// mapping, and states that round-trip or are refused with the plug-in unchanged.
#include "Performance.h"

#include "ParamId.h"
#include "TestPlugin.h"
#include "Vst3Names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
using kolvane_vst3::kAllNotesOffParamId;
using kolvane_vst3::kPitchBendParamId;
using kolvane_vst3::kProgramParamId;

// Gives every test its own module object, one VST 3 instance and a VST 2 reference. Several tests
// make the same change to the instance and the reference and then expect the same values, texts or
// bytes from both, so the VST 2 module decides what is right.
class ControllerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << module.Error();
        ASSERT_TRUE(plugin.Usable());
        ASSERT_TRUE(reference.Usable());
    }

    // Every value the controller shows: the 38 parameters and the program.
    std::vector<double> Shown() {
        // The program comes last, after the parameters in id order, so two results can be compared
        // as whole vectors to show that nothing moved.
        std::vector<double> values;
        for (vst3::ParamID id = 0; id < kParamCount; ++id)
            values.push_back(plugin.controller->getParamNormalized(id));
        values.push_back(plugin.controller->getParamNormalized(kProgramParamId));
        return values;
    }

    // The module must stay declared before the instance: members are built in this order and
    // destroyed in reverse, so the instance is gone before the module it came from.
    Vst3Module module;
    Vst3Instance plugin{module};
    Vst2Reference reference;
};

TEST_F(ControllerTest, TheFactoryListsOneInstrumentClass) {
    vst3::IPluginFactory* factory = module.Factory();
    vst3::PFactoryInfo info = {};
    ASSERT_EQ(factory->getFactoryInfo(&info), vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Dervani");
    EXPECT_EQ(factory->countClasses(), 1) << "one object is component and controller";
    void* found = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory3::iid.bytes, &found), vst3::kResultOk);
    auto* third = static_cast<vst3::IPluginFactory3*>(found);
    vst3::PClassInfo2 second = {};
    ASSERT_EQ(third->getClassInfo2(0, &second), vst3::kResultOk);
    EXPECT_STREQ(second.category, "Audio Module Class");
    EXPECT_STREQ(second.subCategories, "Instrument|Synth");
    EXPECT_STREQ(second.name, "Kolvane");
    EXPECT_EQ(second.cardinality, vst3::kManyInstances);
    vst3::PClassInfoW wide = {};
    ASSERT_EQ(third->getClassInfoUnicode(0, &wide), vst3::kResultOk);
    EXPECT_EQ(FromUtf16(wide.name), "Kolvane");
    // A class id is 16 raw bytes that may include zeros, so it is compared by length and not as a
    // string.
    EXPECT_EQ(std::memcmp(wide.cid, second.cid, 16), 0) << "one class id in every listing";
    third->release();

    char other[16] = {};
    // Starts as a non-null value so that the null check below proves createInstance cleared it.
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance(other, vst3::IComponent::iid.bytes, &made),
              vst3::kNoInterface)
        << "an unknown class id makes nothing";
    EXPECT_EQ(made, nullptr);
    char cid[16] = {};
    ASSERT_TRUE(FindAudioClass(factory, cid));
    EXPECT_EQ(factory->createInstance(cid, vst3::IPlugView::iid.bytes, &made), vst3::kNoInterface)
        << "an interface the object lacks makes nothing";
}

TEST_F(ControllerTest, TheComponentAnswersForEveryInterfaceAndItsBuses) {
    const vst3::Uid* offered[] = {&vst3::FUnknown::iid,
                                  &vst3::IComponent::iid,
                                  &vst3::IAudioProcessor::iid,
                                  &vst3::IEditController::iid,
                                  &vst3::IMidiMapping::iid,
                                  &vst3::IUnitInfo::iid,
                                  &vst3::IProcessContextRequirements::iid};
    for (const vst3::Uid* iid : offered) {
        void* found = nullptr;
        ASSERT_EQ(plugin.component->queryInterface(iid->bytes, &found), vst3::kResultOk);
        // Every interface derives from FUnknown, so the pointer can be released without knowing
        // which one was asked for; without this each query would leak a reference.
        static_cast<vst3::FUnknown*>(found)->release();
    }
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(plugin.component->queryInterface(vst3::IPlugView::iid.bytes, &found),
              vst3::kNoInterface);
    EXPECT_EQ(found, nullptr) << "a refused query clears the pointer";
    char controllerId[16] = {};
    // A host that gets no class id here asks the component itself for IEditController, which the
    // loop above shows it answers.
    EXPECT_NE(plugin.component->getControllerClassId(controllerId), vst3::kResultOk)
        << "no separate controller class";

    EXPECT_EQ(plugin.component->getBusCount(vst3::kAudio, vst3::kInput), 0);
    EXPECT_EQ(plugin.component->getBusCount(vst3::kAudio, vst3::kOutput), 1);
    EXPECT_EQ(plugin.component->getBusCount(vst3::kEvent, vst3::kInput), 1);
    EXPECT_EQ(plugin.component->getBusCount(vst3::kEvent, vst3::kOutput), 0);
    vst3::BusInfo bus = {};
    ASSERT_EQ(plugin.component->getBusInfo(vst3::kEvent, vst3::kInput, 0, &bus), vst3::kResultOk);
    EXPECT_EQ(bus.channelCount, 16);
    ASSERT_EQ(plugin.component->getBusInfo(vst3::kAudio, vst3::kOutput, 0, &bus), vst3::kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, vst3::kMain);
    EXPECT_EQ(bus.flags, vst3::kDefaultActive);
    EXPECT_NE(plugin.component->getBusInfo(vst3::kAudio, vst3::kOutput, 1, &bus), vst3::kResultOk);
}

TEST_F(ControllerTest, ParametersMatchTheVstModuleInNamesUnitsStepsAndDefaults) {
    // The VST 2 interface may show only the start of a name, so the whole names, kinds and ranges
    // are read from the plug-in's own parameter table.
    TestPlugin table("0-1 0-2", false);
    ASSERT_EQ(plugin.controller->getParameterCount(), kParamCount + 3);
    for (int32_t i = 0; i < kParamCount; ++i) {
        vst3::ParameterInfo info = {};
        ASSERT_EQ(plugin.controller->getParameterInfo(i, &info), vst3::kResultOk);
        const IParameter& param = *table.Param(i);
        EXPECT_EQ(info.id, static_cast<vst3::ParamID>(i)) << "ids are the ParamId values";
        const std::string title = FromUtf16(info.title);
        EXPECT_EQ(title, param.Name()) << "parameter " << i << " has its whole name";
        EXPECT_EQ(title.rfind(reference.ParamName(i), 0), 0u)
            << "the VST module shows the start of the same name";
        EXPECT_EQ(FromUtf16(info.units), reference.ParamLabel(i)) << "parameter " << i;
        const bool stepped = param.Kind() != kKindDouble;
        // A stepped range from 0 to 5 has 5 steps, one fewer than its 6 values; 0 is what VST 3
        // uses for a continuous parameter.
        EXPECT_EQ(info.stepCount,
                  stepped ? static_cast<int32_t>(param.Maximum() - param.Minimum()) : 0)
            << "switches, waveforms and whole numbers count their steps: parameter " << i;
        EXPECT_EQ(info.defaultNormalizedValue, param.ToNormalized(param.DefaultValue()))
            << "parameter " << i << "'s default maps as the VST module maps it";
        // The tolerance grows with the default: about 8e-6 for a default of 8000, 1e-9 for a
        // default of 0.
        EXPECT_NEAR(plugin.controller->normalizedParamToPlain(info.id, info.defaultNormalizedValue),
                    param.DefaultValue(), 1e-9 * (1.0 + std::fabs(param.DefaultValue())))
            << "and back to its plain default";
        EXPECT_TRUE(info.flags & vst3::kCanAutomate);
    }
    struct Extra {
        vst3::ParamID id;
        int32_t stepCount;
        int32_t flags;
        double defaultValue;
    };
    // The flags are compared whole, so the two hidden parameters must not be automatable. 127
    // steps give the 128 programs, and 0.5 is the pitch bend at rest.
    const Extra extras[] = {
        {kProgramParamId, 127, vst3::kCanAutomate | vst3::kIsList | vst3::kIsProgramChange, 0.0},
        {kPitchBendParamId, 0, vst3::kIsHidden, 0.5},
        {kAllNotesOffParamId, 127, vst3::kIsHidden, 0.0}};
    for (int32_t i = 0; i < 3; ++i) {
        vst3::ParameterInfo info = {};
        ASSERT_EQ(plugin.controller->getParameterInfo(kParamCount + i, &info), vst3::kResultOk);
        EXPECT_EQ(info.id, extras[i].id);
        EXPECT_EQ(info.stepCount, extras[i].stepCount) << "extra parameter " << info.id;
        EXPECT_EQ(info.flags, extras[i].flags) << "extra parameter " << info.id;
        EXPECT_EQ(info.defaultNormalizedValue, extras[i].defaultValue);
        EXPECT_EQ(info.unitId, vst3::kRootUnitId);
    }
    vst3::ParameterInfo none = {};
    EXPECT_NE(plugin.controller->getParameterInfo(kParamCount + 3, &none), vst3::kResultOk);
}

TEST_F(ControllerTest, TextsAndThePlainTableAreTheVstModulesAtEveryQuarter) {
    // Each position is exact in binary, so the float given to the reference and the double given
    // to the controller are the same number.
    const float positions[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < kParamCount; ++i) {
        const auto id = static_cast<vst3::ParamID>(i);
        for (float position : positions) {
            // The reference shows the text of its current value, so it has to be set before
            // ParamDisplay is asked; the controller is given the value along with the question.
            reference.SetParameter(i, position);
            const std::string text = plugin.ParamText(id, position);
            EXPECT_EQ(text, reference.ParamDisplay(i))
                << "parameter " << i << " at " << position << " reads as in the VST module";
            // The way back is held against the value the module reports and not against position,
            // because a parameter with steps may settle on a neighbouring value. The tolerance of
            // 1e-6 allows for the module's float.
            const double plain = plugin.controller->normalizedParamToPlain(id, position);
            EXPECT_NEAR(plugin.controller->plainParamToNormalized(id, plain),
                        static_cast<double>(reference.Parameter(i)), 1e-6)
                << "parameter " << i << ": plain " << plain << " maps back as the module's";
            std::vector<vst3::char16> typed = ToUtf16(text);
            vst3::ParamValue parsed = -1.0;
            ASSERT_EQ(plugin.controller->getParamValueByString(id, typed.data(), &parsed),
                      vst3::kResultOk)
                << "parameter " << i << " reads its own text '" << text << "'";
            // The texts are compared and not the numbers: a text can be rounded, so the value
            // parsed from it may differ slightly from position.
            EXPECT_EQ(plugin.ParamText(id, parsed), text) << "and shows it again";
        }
    }
}

TEST_F(ControllerTest, HostValuesReachTheInstanceAndBadOnesChangeNothing) {
    ASSERT_EQ(plugin.controller->setParamNormalized(kFilterResonance, 0.75), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kFilterResonance), 0.75);
    // NaN compares false with both ends of a range, so a plain limit check would not be enough to
    // stop it.
    EXPECT_NE(plugin.controller->setParamNormalized(kFilterResonance, NAN), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kFilterResonance), 0.75)
        << "NaN leaves the value";
    EXPECT_NE(plugin.controller->setParamNormalized(5000, 0.5), vst3::kResultOk)
        << "an unknown id is refused";
    EXPECT_TRUE(plugin.handler.KindsFor(kFilterResonance).empty())
        << "a host's own change is not echoed as an edit";
}

TEST_F(ControllerTest, TheProgramListHoldsThe128ProgramsAndSwitchesThem) {
    ASSERT_EQ(plugin.units->getUnitCount(), 1);
    vst3::UnitInfo unit = {};
    ASSERT_EQ(plugin.units->getUnitInfo(0, &unit), vst3::kResultOk);
    EXPECT_EQ(unit.id, vst3::kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, vst3::kNoParentUnitId);
    ASSERT_EQ(plugin.units->getProgramListCount(), 1);
    vst3::ProgramListInfo list = {};
    ASSERT_EQ(plugin.units->getProgramListInfo(0, &list), vst3::kResultOk);
    EXPECT_EQ(list.id, unit.programListId) << "the unit's list is the one listed";
    ASSERT_EQ(list.programCount, 128);
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ(plugin.ProgramName(p).rfind(reference.ProgramName(p), 0), 0u)
            << "program " << p << " has the VST module's name";
    vst3::String128 name = {};
    EXPECT_NE(plugin.units->getProgramName(list.id, 128, name), vst3::kResultOk);
    EXPECT_NE(plugin.units->getProgramName(list.id + 1, 0, name), vst3::kResultOk);

    // Program 1 comes twice so that choosing the program already selected is checked too, with its
    // restart notice; 0 comes last to show that the lowest value selects a program like the
    // others.
    for (int program : {14, 1, 1, 0}) {
        // Without this, the restart seen for an earlier program would satisfy the check for this
        // one.
        plugin.handler.Clear();
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgramParamId, program / 127.0),
                  vst3::kResultOk);
        reference.Dispatch(effSetProgram, 0, program);
        // Narrowed to float because the VST 2 interface passes floats; the wider number could
        // differ in its last digits.
        for (int i = 0; i < kParamCount; ++i)
            EXPECT_EQ(static_cast<float>(
                          plugin.controller->getParamNormalized(static_cast<vst3::ParamID>(i))),
                      reference.Parameter(i))
                << "program " << program << " shows parameter " << i << " as the VST module";
        EXPECT_EQ(plugin.ProgramName(program), plugin.ParamText(kProgramParamId, program / 127.0))
            << "the program parameter reads as the program's name";
        bool restarted = false;
        // Calls of kind 'r' carry the restart flags in value; the bit is tested alone since other
        // flags may be set with it.
        for (const RecordingHandler::Call& call : plugin.handler.Calls())
            restarted |=
                call.kind == 'r' && (static_cast<int>(call.value) & vst3::kParamValuesChanged);
        EXPECT_TRUE(restarted) << "the host hears that every value may have changed";
    }
}

TEST_F(ControllerTest, PitchBendAndAllNotesOffAreMappedAndNothingElse) {
    struct Mapping {
        int32_t bus;
        vst3::CtrlNumber controller;
        bool mapped;
        vst3::ParamID id;
    };
    // Bus 1 does not exist, as there is one event input, so even pitch bend is unmapped there.
    // Controller 128 lies just past MIDI's own 0 to 127.
    const Mapping mappings[] = {{0, vst3::kCtrlPitchBend, true, kPitchBendParamId},
                                {0, 123, true, kAllNotesOffParamId},
                                {0, 1, false, 0},
                                {0, 128, false, 0},
                                {1, vst3::kCtrlPitchBend, false, 0}};
    for (const Mapping& m : mappings) {
        for (int16_t channel : {0, 15}) {
            vst3::ParamID id = 0;
            const bool mapped = plugin.mapping->getMidiControllerAssignment(
                                    m.bus, channel, m.controller, &id) == vst3::kResultTrue;
            EXPECT_EQ(mapped, m.mapped) << "controller " << m.controller << " on bus " << m.bus;
            if (!m.mapped) continue;
            EXPECT_EQ(id, m.id) << "controller " << m.controller;
        }
    }
}

TEST_F(ControllerTest, TheStateIsTheVstBankThenTheProgramAndRoundTrips) {
    // Two program changes, then an edit, are made alike on both sides; the edit has to come last
    // because loading a program sets the parameters anew.
    for (int program : {5, 9}) {
        plugin.controller->setParamNormalized(kProgramParamId, program / 127.0);
        reference.Dispatch(effSetProgram, 0, program);
    }
    // 0.125 is exact in float and in double, so neither side rounds it and the saved bytes can
    // match.
    plugin.controller->setParamNormalized(kFilterCutoff, 0.125f);
    reference.SetParameter(kFilterCutoff, 0.125f);
    std::vector<uint8_t> expected = reference.Bank();
    ASSERT_FALSE(expected.empty());
    const uint8_t program[4] = {9, 0, 0, 0};
    expected.insert(expected.end(), program, program + 4);
    const std::vector<uint8_t> state = plugin.State();
    EXPECT_EQ(state, expected) << "the bank chunk's bytes, then program 9 as int32 LE";

    Vst3Instance fresh(module);
    // A stream may return fewer bytes than asked for, so loading has to go on reading until it has
    // everything, here 7 bytes at a time.
    ASSERT_EQ(fresh.LoadState(state, 7), vst3::kResultOk) << "a stream read in 7-byte pieces";
    EXPECT_EQ(fresh.State(), state) << "the state comes back byte for byte";
    EXPECT_DOUBLE_EQ(fresh.controller->getParamNormalized(kFilterCutoff),
                     plugin.controller->getParamNormalized(kFilterCutoff));
    EXPECT_EQ(fresh.ProgramName(9), plugin.ProgramName(9));
    // One stream serves all three calls; it stays empty only if getState writes nothing, and
    // setState must accept it that way.
    MemoryStream empty;
    EXPECT_EQ(fresh.controller->setComponentState(&empty), vst3::kResultOk)
        << "the controller half has nothing more to load";
    EXPECT_EQ(fresh.controller->getState(&empty), vst3::kResultOk);
    EXPECT_EQ(fresh.controller->setState(&empty), vst3::kResultOk);
    EXPECT_TRUE(empty.bytes.empty()) << "and keeps nothing of its own";
}

TEST_F(ControllerTest, BadStatesAreRefusedWithThePluginUnchanged) {
    // Program 4 is not the default, so a refusal that reset the plug-in would show.
    plugin.controller->setParamNormalized(kProgramParamId, 4 / 127.0);
    plugin.controller->setParamNormalized(kOscMix, 0.3);
    const std::vector<uint8_t> good = plugin.State();
    ASSERT_GT(good.size(), 16u);
    const std::vector<double> before = Shown();

    auto edited = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The last four bytes are the program as a little-endian int32. Setting the lowest of them to
    // 128 turns 4 into 128, one past the last program, and four bytes of 0xFF read as -1. Cutting
    // those four off leaves a complete bank that must still be refused.
    const Bad cases[] = {
        {"an empty stream", {}},
        {"ten bytes", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"a byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"no program number", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"a byte too many", edited([](std::vector<uint8_t>& b) { b.push_back(0); })},
        {"a wrong magic", edited([](std::vector<uint8_t>& b) { b[0] ^= 0xFF; })},
        {"program 128", edited([](std::vector<uint8_t>& b) { b[b.size() - 4] = 128; })},
        {"program -1",
         edited([](std::vector<uint8_t>& b) { std::fill(b.end() - 4, b.end(), uint8_t{0xFF}); })},
        {"20 MB of 'A'", std::vector<uint8_t>(20u << 20, 'A')},
    };
    for (const Bad& bad : cases) {
        EXPECT_NE(plugin.LoadState(bad.bytes), vst3::kResultOk) << bad.what << " is refused";
        EXPECT_EQ(Shown(), before) << "after " << bad.what << " every value is as it was";
        // The bank holds all the programs, so this also catches a change to one that is not
        // selected, which the shown values would miss.
        EXPECT_EQ(plugin.State(), good) << "and so is the whole state";
    }
    EXPECT_NE(plugin.component->setState(nullptr), vst3::kResultOk) << "no stream is refused";
}

TEST_F(ControllerTest, AProgramChangeInsideABlockSwitchesAtItsOffset) {
    ASSERT_TRUE(plugin.Start(44100.0, 256));
    ParameterChanges changes;
    // The change sits 100 samples into a 256-sample block, so it has to be taken up while the
    // block is processed.
    changes.Add(kProgramParamId, 100, 14 / 127.0);
    std::vector<float> left(256), right(256);
    ASSERT_EQ(plugin.Process(256, left.data(), right.data(), nullptr, &changes), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(plugin.controller->getParamNormalized(kProgramParamId), 14 / 127.0);
    // The reference switches directly, without processing, and gives the values program 14 must
    // show once Process has returned.
    reference.Dispatch(effSetProgram, 0, 14);
    EXPECT_EQ(static_cast<float>(plugin.controller->getParamNormalized(kFilterCutoff)),
              reference.Parameter(kFilterCutoff))
        << "the block's program change loads the program's values";
}
} // namespace
