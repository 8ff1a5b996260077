// LV2 state keeps the whole bank (the VST bank chunk's bytes) and the current program.
#include "Score.h"

#include "Lv2Names.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {
// Checks that an instance's LV2 state carries its bank bytes and current program through a save
// and a restore, and that a refused restore leaves the instance as it was. Most tests edit a bank
// in a VST host, hand its chunk to an Lv2Instance as a property map, and compare what Save returns
// with those bytes. Two of them also send the state through lilv's text form, where port values
// travel beside the bank and must not disturb it. The last test restores on one thread while
// another renders.
constexpr const char* kBankKey = KOLVANE_LV2_BANK_KEY;
constexpr const char* kProgramKey = KOLVANE_LV2_PROGRAM_KEY;

// The bytes are copied at once because effGetChunk hands back a pointer to memory the plug-in
// owns. A size of zero or less gives an empty vector, and the pointer is then not read.
std::vector<uint8_t> VstBank(TestHost& host) {
    void* data = nullptr;
    const VstIntPtr size = host.Dispatch(effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// A missing property, or one that is not exactly four bytes, reads as -1, which matches no program
// number the tests expect. memcpy is used because a byte vector's data is not typed as an int32_t.
// The property's type is not looked at here.
int32_t Program(const StateProperties& state) {
    auto found = state.find(kProgramKey);
    int32_t program = -1;
    if (found != state.end() && found->second.bytes.size() == sizeof program)
        std::memcpy(&program, found->second.bytes.data(), sizeof program);
    return program;
}

// A missing key reads as an empty bank, so a test fails on its comparison instead of on an
// exception.
std::vector<uint8_t> Bank(const StateProperties& state) {
    auto found = state.find(kBankKey);
    return found == state.end() ? std::vector<uint8_t>() : found->second.bytes;
}

// A VST instance whose bank a person edited: a renamed program, edited values in two
// programs, and program 7 current.
void EditBank(TestHost& host) {
    // The name and parameter calls carry no program number: they act on the current program, so
    // program 5 must be selected before them.
    host.Dispatch(effSetProgram, 0, 5);
    char name[] = "Renamed five";
    host.Dispatch(effSetProgramName, 0, 0, name);
    host.effect->setParameter(host.effect, kFilterCutoff, 0.3f);
    // From here edits land in program 7. It stays current on return, and callers rely on that for
    // the edits they add afterwards.
    host.Dispatch(effSetProgram, 0, 7);
    host.effect->setParameter(host.effect, kMasterVolume, 0.9f);
    host.effect->setParameter(host.effect, kOsc2Waveform, 0.2f);
}

// Takes the instance's state and port values, writes them as Turtle and parses that text into a
// new state, so nothing reaches the result except what the text can hold. The caller owns the
// result and frees it with lilv_state_free.
LilvState* StateThroughText(Lv2Instance& from) {
    Lv2World& world = Lv2World::Get();
    UridMap& urids = world.Urids();
    auto getValue = [](const char* symbol, void* instance, uint32_t* size,
                       uint32_t* type) -> const void* {
        // lilv reads the value through the returned pointer after the lambda has ended, so it
        // can't be an ordinary local. One static is enough because lilv takes each port's value
        // before it asks for the next.
        static float value;
        value = static_cast<Lv2Instance*>(instance)->Control(symbol);
        *size = sizeof value;
        *type = Lv2World::Get().Urids().Map(LV2_ATOM__Float);
        return &value;
    };
    // The four null arguments are the directories for files a state may refer to; this state is
    // only properties and port values. `&from` comes back to getValue as its `instance`.
    LilvState* saved = lilv_state_new_from_instance(
        world.Kolvane(), from.Instance(), urids.MapFeature(), nullptr, nullptr, nullptr, nullptr,
        getValue, &from, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, from.Features());
    char* text = lilv_state_to_string(world.World(), urids.MapFeature(), urids.UnmapFeature(),
                                      saved, "urn:kolvane:test-state", nullptr);
    // The loaded state is built from the text alone, so both the text and the saved state can be
    // freed before it is used.
    LilvState* loaded = lilv_state_new_from_string(world.World(), urids.MapFeature(), text);
    lilv_free(text);
    lilv_state_free(saved);
    return loaded;
}

// Packs the value as the four bytes it has in memory, typed atom:Int, which is the form Program
// reads back.
StateProperty Int32Property(int32_t value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    return {std::vector<uint8_t>(bytes, bytes + sizeof value),
            Lv2World::Get().Urids().Map(LV2_ATOM__Int), 0};
}

// Sets the host's ports to the values of `program` in `bank`, as floats.
void ShowProgram(const std::vector<uint8_t>& bank, int program, Lv2Instance& lv2) {
    // A temporary plug-in decodes the chunk, so this helper needs no knowledge of the bank's
    // layout. The bank goes in first, since effSetProgram then picks from the programs just
    // loaded.
    std::unique_ptr<IPluginVST> shown(CreatePlugin(nullptr));
    AEffect* effect = shown->Effect();
    effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(bank.size()),
                       const_cast<uint8_t*>(bank.data()), 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    // Port i and parameter i are the same control. Value gives the plain value, which is what a
    // control port carries, not the 0 to 1 form that setParameter takes.
    for (int i = 0; i < 38; ++i)
        lv2.control[i] = static_cast<float>(shown->Param(i)->Value());
}

// lilv calls this for each port value in a restored state, with the Lv2Instance as `instance`. A
// value that is not the size of a float is ignored.
void SetPort(const char* symbol, void* instance, const void* value, uint32_t size, uint32_t) {
    if (size == sizeof(float))
        static_cast<Lv2Instance*>(instance)->SetControl(symbol, *static_cast<const float*>(value));
}
} // namespace

TEST(Lv2State, SavesTheSameBankBytesAsTheVstFaceAfterTheSameEdits) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    host.Start();
    host.effect->setParameter(host.effect, kFilterCutoff, 0.25f);

    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    // The port value whose normalised form is the 0.25 the VST host sent.
    IParameter cutoff = *std::unique_ptr<IPluginVST>(CreatePlugin(nullptr))->Param(kFilterCutoff);
    // `cutoff` is a copy, so it can still convert after the temporary plug-in it came from is
    // gone.
    cutoff.SetFromNormalized(0.25f);
    lv2.control[kFilterCutoff] = static_cast<float>(cutoff.Value());
    // Writing a control port notifies nobody: the plug-in reads the new value when it runs, so the
    // save has to come after this.
    lv2.Run(64);

    const StateProperties saved = lv2.Save();
    EXPECT_EQ(saved.at(kBankKey).type, Lv2World::Get().Urids().Map(LV2_ATOM__Chunk));
    EXPECT_EQ(Bank(saved), VstBank(host)) << "a port change lands in the bank as setParameter";
    EXPECT_EQ(Program(saved), 0) << "the current program is saved beside the bank";
}

TEST(Lv2State, AReloadedProjectSoundsAndReadsAsSaved) {
    TestHost editor;
    ASSERT_NE(editor.Create(), nullptr);
    editor.Start();
    EditBank(editor);
    const std::vector<uint8_t> edited = VstBank(editor);
    // Guards the comparisons below: two empty banks would compare equal and prove nothing.
    ASSERT_GT(edited.size(), 8u);

    // The project's first instance gets the edited bank, then saves itself to text.
    Lv2Instance first;
    ASSERT_TRUE(first.Created());
    StateProperties bank;
    bank[kBankKey] = {edited, Lv2World::Get().Urids().Map(LV2_ATOM__Chunk), 0};
    bank[kProgramKey] = Int32Property(7);
    ASSERT_EQ(first.Restore(bank), 0);
    // The host's ports follow the program that plays, as they do when a person chose it.
    ShowProgram(edited, 7, first);
    const StateProperties resaved = first.Save();
    EXPECT_EQ(Bank(resaved), edited) << "the bank passes through LV2 state byte for byte";
    EXPECT_EQ(Program(resaved), 7);

    // A fresh instance loads that text as a host reloads a project: state, then port values.
    LilvState* project = StateThroughText(first);
    ASSERT_NE(project, nullptr) << "lilv reads the saved state back";
    Lv2Instance reloaded;
    ASSERT_TRUE(reloaded.Created());
    lilv_state_restore(project, reloaded.Instance(), SetPort, &reloaded, 0, reloaded.Features());
    lilv_state_free(project);
    // No Run comes between the restore and this save; the Turtle round trip below covers the case
    // where the instance runs first.
    const StateProperties again = reloaded.Save();
    EXPECT_EQ(Bank(again), edited) << "names, flags and values of all 128 programs";
    EXPECT_EQ(Program(again), 7) << "and the current program";

    // It plays program 7 as edited, exactly as the VST face with that bank does. Nothing in
    // this process has rendered through the bundle yet, so the drift starts fresh in both.
    const std::vector<ScoreRun> notes = {{1024, {}, {{5, 0x90, 57, 110}, {600, 0x90, 69, 90}}},
                                         {1024, {}, {{100, 0x80, 57, 0}}}};
    // Note 57 starts at frame 5 and note 69 at frame 600. Note 57 is released at frame 100 of the
    // second run, 1124 frames from the start, while 69 is still held.
    std::vector<float> lv2Left, lv2Right;
    PlayLv2(reloaded, notes, lv2Left, lv2Right);
    std::vector<float> vstLeft, vstRight;
    // The reference gets the same bank bytes and then program 7, so both sides start from equal
    // values and any differing sample counts, with no tolerance.
    RenderVst(notes, 44100.0f, 4096, vstLeft, vstRight, [&](TestHost& reference) {
        reference.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(edited.size()),
                           const_cast<uint8_t*>(edited.data()));
        reference.Dispatch(effSetProgram, 0, 7);
    });
    EXPECT_EQ(FirstDifference(lv2Left, vstLeft), -1) << "the reloaded project sounds as saved";
}

TEST(Lv2State, APortThatDisagreesWithARestoredBankWins) {
    TestHost editor;
    ASSERT_NE(editor.Create(), nullptr);
    editor.Start();
    EditBank(editor);
    StateProperties bank;
    bank[kBankKey] = {VstBank(editor), Lv2World::Get().Urids().Map(LV2_ATOM__Chunk), 0};
    bank[kProgramKey] = Int32Property(7);
    // As a host reloads a project: its ports first (and a run), then the plug-in's state.
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    ShowProgram(bank[kBankKey].bytes, 7, lv2);
    // The host shows this value, the bank another; a VST host's float reaches it exactly.
    const float shown = 1217.4383544921875f;
    lv2.control[kFilterCutoff] = shown;
    lv2.Run(64);
    ASSERT_EQ(lv2.Restore(bank), 0);
    // The run after the restore is what brings the port's differing value into the restored
    // program.
    lv2.Run(64);
    float normalized = 0.0f;
    ASSERT_TRUE(
        ExactNormalized(*std::unique_ptr<IPluginVST>(CreatePlugin(nullptr))->Param(kFilterCutoff),
                        shown, &normalized));
    // EditBank left the editor on program 7, the program restored above, so this edit changes the
    // same record on the VST side.
    editor.effect->setParameter(editor.effect, kFilterCutoff, normalized);
    EXPECT_EQ(Bank(lv2.Save()), VstBank(editor))
        << "the port's value lands in the current program; every other restored value stays";
}

TEST(Lv2State, ARestoreRefusesWhatIsNotABank) {
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    EXPECT_NE(lv2.Restore({}), 0) << "no bank property";
    StateProperties wrongType;
    // Here both the type and the contents are wrong; a later test refuses a good bank for its type
    // alone.
    wrongType[kBankKey] = {{1, 2, 3}, Lv2World::Get().Urids().Map(LV2_ATOM__Int), 0};
    EXPECT_NE(lv2.Restore(wrongType), 0) << "a bank must be an atom:Chunk";
}

TEST(Lv2State, TheTurtleRoundTripGivesTheBankBackBitForBit) {
    // Small values with many digits: lilv's eight decimals keep fewer of them than a float.
    TestHost editor;
    ASSERT_NE(editor.Create(), nullptr);
    editor.Start();
    EditBank(editor);
    // These three land in program 7, which EditBank left current.
    editor.effect->setParameter(editor.effect, kOsc1Split, 0.5672691f);
    editor.effect->setParameter(editor.effect, kOsc2Fine, 0.5016817f);
    editor.effect->setParameter(editor.effect, kFmFine, 0.4999917f);
    StateProperties bank;
    bank[kBankKey] = {VstBank(editor), Lv2World::Get().Urids().Map(LV2_ATOM__Chunk), 0};
    // The state starts on program 0 so that select_program below makes a real change, which the
    // save must then record as 7.
    bank[kProgramKey] = Int32Property(0);

    Lv2Instance first;
    ASSERT_TRUE(first.Created());
    ASSERT_EQ(first.Restore(bank), 0);
    first.Programs()->select_program(first.Handle(), 0, 7); // the ports now show program 7
    first.Run(64);
    const StateProperties saved = first.Save();
    ASSERT_EQ(Program(saved), 7);

    LilvState* project = StateThroughText(first);
    ASSERT_NE(project, nullptr);
    Lv2Instance reloaded;
    ASSERT_TRUE(reloaded.Created());
    lilv_state_restore(project, reloaded.Instance(), SetPort, &reloaded, 0, reloaded.Features());
    lilv_state_free(project);
    // This run is where the port values rounded by the text meet the exact restored ones. If one
    // were taken for an edit, its shortened decimal would replace the stored value and the byte
    // comparison would fail.
    reloaded.Run(64);
    const StateProperties again = reloaded.Save();
    EXPECT_EQ(Bank(again), Bank(saved))
        << "ports that repeat the restored values to the text's precision leave them exact";
    EXPECT_EQ(Program(again), 7);
}

TEST(Lv2State, ARestoreRefusesWhatItsOwnSaveDoesNotWriteAndChangesNothing) {
    UridMap& urids = Lv2World::Get().Urids();
    const LV2_URID chunk = urids.Map(LV2_ATOM__Chunk);
    TestHost editor;
    ASSERT_NE(editor.Create(), nullptr);
    editor.Start();
    EditBank(editor);
    const std::vector<uint8_t> good = VstBank(editor);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // The program here is valid, so only the bank's bytes or type can be the reason for a refusal;
    // withProgram does the reverse with a good bank.
    const auto withBank = [&](std::vector<uint8_t> bytes, LV2_URID type) {
        StateProperties state;
        state[kBankKey] = {std::move(bytes), type, 0};
        state[kProgramKey] = Int32Property(7);
        return state;
    };
    const auto withProgram = [&](StateProperty program) {
        StateProperties state = withBank(good, chunk);
        state[kProgramKey] = std::move(program);
        return state;
    };
    StateProperty floatProgram = Int32Property(7);
    floatProgram.type = urids.Map(LV2_ATOM__Float);
    StateProperty shortProgram = Int32Property(7);
    shortProgram.bytes.resize(2);
    const struct {
        const char* what;
        StateProperties state;
    } cases[] = {
        {"no bank", {}},
        {"an empty bank", withBank({}, chunk)},
        {"a 10-byte bank", withBank(std::vector<uint8_t>(10, 0x41), chunk)},
        {"64 MB of 'A'", withBank(std::vector<uint8_t>(64 << 20, 'A'), chunk)},
        {"a bank cut short", withBank(std::vector<uint8_t>(good.begin(), good.end() - 100), chunk)},
        {"a bank with a byte after it", withBank(longer, chunk)},
        {"a bank that is no atom:Chunk", withBank(good, urids.Map(LV2_ATOM__Int))},
        {"a program that is no atom:Int", withProgram(floatProgram)},
        {"a program of two bytes", withProgram(shortProgram)},
        {"a program past the last", withProgram(Int32Property(128))},
        {"a negative program", withProgram(Int32Property(-1))},
    };
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    // A volume other than the default makes a fall back to default values show up as a change too.
    lv2.control[kMasterVolume] = 0.125f;
    lv2.Run(64);
    const StateProperties before = lv2.Save();
    // The cases share one instance, and each is compared with the state from before the first.
    for (const auto& c : cases) {
        EXPECT_NE(lv2.Restore(c.state), 0) << c.what << " is refused";
        // Gives anything a refused restore had left for the next run the chance to take effect
        // before the save.
        lv2.Run(64);
        const StateProperties after = lv2.Save();
        EXPECT_TRUE(Bank(after) == Bank(before) && Program(after) == Program(before))
            << c.what << ": every program, name and value is as before";
    }
}

TEST(Lv2Concurrency, ARestoreWhileAnotherThreadRunsIsWhollyBeforeOrAfter) {
    // Two states of one bank: program 7 playing, and program 3; in the bank program 0 is
    // silent, which a restore that selected its program in a second step would play between.
    TestHost editor;
    ASSERT_NE(editor.Create(), nullptr);
    editor.Start();
    editor.effect->setParameter(editor.effect, kMasterVolume, 0.0f);
    editor.Dispatch(effSetProgram, 0, 3);
    const std::vector<uint8_t> bytes = VstBank(editor);
    StateProperties seven, three;
    seven[kBankKey] = three[kBankKey] = {bytes, Lv2World::Get().Urids().Map(LV2_ATOM__Chunk), 0};
    seven[kProgramKey] = Int32Property(7);
    three[kProgramKey] = Int32Property(3);

    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    lv2.DisconnectControls(); // only the restores decide what is heard
    ASSERT_EQ(lv2.Restore(seven), 0);
    lv2.control[kVoiceMode] = 0;
    lv2.Midi(0, 0x90, 48, 127);
    lv2.Run(2048);
    std::atomic<bool> done{false};
    // Only the audio thread writes this while it runs, and the test reads it after join, so it
    // needs no lock.
    std::vector<float> quietest;
    std::thread audio([&] {
        while (!done.load()) {
            lv2.Prepare(32);
            lv2.Process(32);
            // The block's loudest sample is kept, so the value is 0 only if the whole left block
            // was silent; a waveform merely crossing zero does not count.
            float peak = 0.0f;
            for (float s : lv2.left)
                peak = std::max(peak, std::fabs(s));
            quietest.push_back(peak);
        }
    });
    // Even i restores program 3 and odd i program 7. The last pass is i = 199, so the instance
    // must end on 7.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(lv2.Restore(i % 2 == 0 ? three : seven), 0);
    done = true;
    audio.join();
    EXPECT_GT(*std::min_element(quietest.begin(), quietest.end()), 0.0f)
        << "no block played the silent program 0 between a bank and its program";
    EXPECT_EQ(Bank(lv2.Save()), bytes) << "the last restore stands whole";
    EXPECT_EQ(Program(lv2.Save()), 7);
}
