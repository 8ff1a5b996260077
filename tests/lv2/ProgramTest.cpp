// The LV2 programs extension: the 128 programs listed with their names, selections that switch
// as a VST host's program change does and show in the ports, the host told of name changes.
#include "Score.h"

#include "Lv2Names.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// Checks the programs extension against a bank edited in a VST host. EditedBank makes the bank,
// BankState wraps it as LV2 state, and the fixture restores it into an instance. Tests then select
// programs through the extension and compare the instance's saved values and its control ports
// with the records ProgramValues reads from the same bank. Others compare the sound with the VST
// module's, record the calls made to the host, and select while a second thread runs the plug-in.
std::vector<uint8_t> EditedBank() {
    TestHost editor;
    EXPECT_NE(editor.Create(), nullptr);
    editor.Start();
    // Selected first, because the rename and the parameter change below act on the current
    // program.
    editor.Dispatch(effSetProgram, 0, 5);
    char name[] = "Renamed five";
    editor.Dispatch(effSetProgramName, 0, 0, name);
    editor.effect->setParameter(editor.effect, kFilterCutoff, 0.3f);
    // Goes back to program 0, so the edits lie in a slot that is not current when the bank is
    // saved.
    editor.Dispatch(effSetProgram, 0, 0);
    void* data = nullptr;
    const VstIntPtr size = editor.Dispatch(effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The chunk is memory the plug-in owns, so it is copied while the editor still exists.
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Builds the two properties that Save would return; the program is stored as the four raw bytes
// that CurrentProgram reads back.
StateProperties BankState(const std::vector<uint8_t>& bank, int32_t program) {
    StateProperties state;
    UridMap& urids = Lv2World::Get().Urids();
    state[KOLVANE_LV2_BANK_KEY] = {bank, urids.Map(LV2_ATOM__Chunk), 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&program);
    state[KOLVANE_LV2_PROGRAM_KEY] = {std::vector<uint8_t>(bytes, bytes + sizeof program),
                                      urids.Map(LV2_ATOM__Int), 0};
    return state;
}

// The bank with slot `free` marked free and its values left out, as a bank of another session
// may hold it.
std::vector<uint8_t> WithFreeSlot(std::vector<uint8_t> bank, int free) {
    // Steps over the records as ProgramValues does, but without its bounds checks: the bank must
    // be whole and slot `free` must be in use, or the erase would remove bytes of other records.
    size_t pos = 8;
    for (int record = 0; record <= free; ++record) {
        int32_t length = 0;
        std::memcpy(&length, bank.data() + pos, sizeof length);
        pos += 4 + static_cast<size_t>(length);
        if (record == free) {
            bank[pos] = 0;
            const auto values = static_cast<std::ptrdiff_t>(pos + 1);
            bank.erase(bank.begin() + values, bank.begin() + values + 8 * kParamCount);
        }
        // Reads the flag after it may have been cleared, so the slot just freed counts as one byte
        // with no values.
        pos += 1 + (bank[pos] != 0 ? sizeof(double) * kParamCount : 0);
    }
    return bank;
}

std::vector<float> Ports(const Lv2Instance& lv2) {
    return std::vector<float>(lv2.control, lv2.control + kParamCount);
}

// Ports are floats while the bank holds doubles, so stored values are narrowed before the two are
// compared.
std::vector<float> AsFloats(const std::vector<double>& values) {
    return std::vector<float>(values.begin(), values.end());
}

// An instance whose bank a person edited (program 5 renamed and changed), program 0 current.
class Lv2ProgramsOfABank : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lv2.Created());
        programs = lv2.Programs();
        ASSERT_NE(programs, nullptr) << "the plug-in offers the programs extension";
        // The bank member is filled during construction, so it is ready by the time this runs.
        ASSERT_EQ(lv2.Restore(BankState(bank, 0)), 0);
    }
    Lv2Instance lv2;
    const lv2_programs::Interface* programs = nullptr;
    const std::vector<uint8_t> bank = EditedBank();
};
using Lv2ProgramConcurrency = Lv2ProgramsOfABank;

// The host's programs feature: records each call, and whether a run was in progress.
struct ProgramsHost {
    // Both members hold addresses inside this object, so it must not be copied or moved and must
    // outlive the instance it is offered to.
    lv2_programs::Host feature = {this, &ProgramsHost::Changed};
    LV2_Feature offered = {KOLVANE_LV2_PROGRAMS_HOST, &feature};
    std::vector<int32_t> changes;
    bool running = false;
    bool calledWhileRunning = false;

    static void Changed(void* self, int32_t index) {
        auto* host = static_cast<ProgramsHost*>(self);
        host->changes.push_back(index);
        // Stays true once set, so a later call outside a run cannot hide an earlier one inside it.
        host->calledWhileRunning |= host->running;
    }
};
} // namespace

TEST_F(Lv2ProgramsOfABank, TheHostListsAll128ProgramsWithTheirCurrentNames) {
    // A second plug-in object supplies the factory names, so the expected list does not come from
    // the instance under test.
    const std::unique_ptr<IPluginVST> factory(CreatePlugin(nullptr));
    for (uint32_t i = 0; i < 128; ++i) {
        const lv2_programs::Descriptor* program = programs->get_program(lv2.Handle(), i);
        ASSERT_NE(program, nullptr) << "entry " << i;
        EXPECT_EQ(program->bank, 0u);
        EXPECT_EQ(program->program, i);
        const int index = static_cast<int>(i);
        EXPECT_EQ(program->name, std::string(i == 5 ? "Renamed five" : factory->PresetName(index)))
            << "program " << i << " carries its current name";
    }
    EXPECT_EQ(programs->get_program(lv2.Handle(), 128), nullptr) << "the list ends after 128";
}

TEST_F(Lv2ProgramsOfABank, ASelectionSwitchesAndThePortsShowTheProgram) {
    lv2.Run(64);

    programs->select_program(lv2.Handle(), 0, 5);
    EXPECT_EQ(lv2.CurrentProgram(), 5);
    // Read from the bank itself, so the expectation does not depend on what the instance reports.
    const std::vector<double> five = ProgramValues(bank, 5);
    EXPECT_EQ(lv2.Values(), five) << "program 5's values, as edited, to the bit";
    EXPECT_EQ(Ports(lv2), AsFloats(five)) << "the control ports show them";
    lv2.Run(64);
    // Would fail if the run read the ports back as edits: a stored 0.1 would return from its float
    // port as 0.10000000149.
    EXPECT_EQ(lv2.Values(), five) << "the next run takes the written ports as no change";

    // Edits stay with the program they were made on, as a VST host's program change keeps them.
    lv2.control[kMasterVolume] = 0.125f;
    // The port edit reaches the plug-in only in a run, so one is needed before the selection
    // leaves program 5.
    lv2.Run(64);
    programs->select_program(lv2.Handle(), 0, 8);
    programs->select_program(lv2.Handle(), 0, 5);
    // 0.125 is exact in both float and double, so equality can be asked for.
    EXPECT_EQ(lv2.Values()[kMasterVolume], 0.125) << "program 5 kept its edit";

    const std::vector<double> before = lv2.Values();
    const std::vector<float> shown = Ports(lv2);
    // A good program in a wrong bank, the first number past the end of bank 0, and a pair wrong in
    // both.
    for (auto [bankNumber, program] : {std::pair<uint32_t, uint32_t>{1, 3}, {0, 128}, {7, 900}}) {
        programs->select_program(lv2.Handle(), bankNumber, program);
        EXPECT_EQ(lv2.CurrentProgram(), 5) << "bank " << bankNumber << ", program " << program
                                           << " is no program: the selection is ignored";
        EXPECT_EQ(lv2.Values(), before);
        EXPECT_EQ(Ports(lv2), shown);
    }
}

TEST(Lv2Programs, ASelectionSoundsAsAVstHostsProgramChange) {
    // Neither note is released here, so both still sound when the program changes.
    const std::vector<ScoreRun> held = {{512, {}, {{3, 0x90, 57, 100}, {40, 0x90, 64, 90}}}};
    // Note 57 ends at frame 700 of the first run and note 64 is never released, so the comparison
    // covers a release as well as a note held throughout.
    const std::vector<ScoreRun> after = {{1024, {}, {{700, 0x80, 57, 0}}}, {512, {}, {}}};
    Lv2Instance lv2;
    ASSERT_TRUE(lv2.Created());
    std::vector<float> lv2Left, lv2Right;
    PlayLv2(lv2, held, lv2Left, lv2Right);
    lv2.Programs()->select_program(lv2.Handle(), 0, 3);
    PlayLv2(lv2, after, lv2Left, lv2Right);

    // A fresh copy of the module starts its drift as the LV2 side does; without that the two could
    // differ for reasons other than the program change.
    FreshModule fresh;
    TestHost vst(fresh.Module());
    ASSERT_NE(vst.Create(), nullptr);
    vst.Start(44100.0f, 4096);
    std::vector<float> vstLeft, vstRight;
    PlayVst(vst.effect, held, vstLeft, vstRight);
    // Falls between the same two runs as the LV2 selection, at frame 512 of the output.
    vst.Dispatch(effSetProgram, 0, 3);
    PlayVst(vst.effect, after, vstLeft, vstRight);
    EXPECT_EQ(FirstDifference(lv2Left, vstLeft), -1)
        << "the notes held across the change sound as in the VST module";
}

TEST(Lv2Programs, TheHostHearsOfNameChangesAndNeverFromARun) {
    // Declared before the instance so that it is destroyed after it; the instance holds pointers
    // to it.
    ProgramsHost host;
    Lv2Instance lv2(44100.0, 0, &host.offered);
    ASSERT_TRUE(lv2.Created());
    const lv2_programs::Interface* programs = lv2.Programs();
    ASSERT_NE(programs, nullptr);
    // Slot 100 is made free so that selecting it below has to create a program.
    ASSERT_EQ(lv2.Restore(BankState(WithFreeSlot(EditedBank(), 100), 0)), 0);
    EXPECT_EQ(host.changes, std::vector<int32_t>{-1}) << "a restore may rename every program";
    // Cleared so that the next check sees only calls caused by the selection.
    host.changes.clear();
    programs->select_program(lv2.Handle(), 0, 3);
    EXPECT_TRUE(host.changes.empty()) << "the host made this selection and knows of it";
    programs->select_program(lv2.Handle(), 0, 100);
    EXPECT_EQ(host.changes, std::vector<int32_t>{100}) << "a free slot became a user program";
    EXPECT_EQ(std::string(programs->get_program(lv2.Handle(), 100)->name), "user preset 1");
    // Raised only around Run, so Changed can tell a call made inside it; a port change and a note
    // give the run something to handle.
    host.running = true;
    lv2.control[kMasterVolume] = 0.0f;
    lv2.Midi(0, 0x90, 60, 100);
    lv2.Run(256);
    host.running = false;
    EXPECT_FALSE(host.calledWhileRunning) << "run() never calls program_changed";
}

TEST_F(Lv2ProgramConcurrency, ASelectionWhileAnotherThreadRunsIsWhollyBeforeOrAfter) {
    // Starts a note, so the runs on the other thread have a voice to render while programs switch.
    lv2.Midi(0, 0x90, 60, 100);
    lv2.Run(64);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        while (!done.load()) {
            // While the thread lives it alone uses the sequence and output buffers; the main
            // thread only selects programs.
            lv2.Prepare(32);
            lv2.Process(32);
        }
    });
    // Even turns select 3 and odd ones 5, so the last, i = 199, leaves program 5 current.
    for (int i = 0; i < 200; ++i)
        programs->select_program(lv2.Handle(), 0, i % 2 == 0 ? 3u : 5u);
    done = true;
    // Values and ports are read only after the join, when no run can still be changing them.
    audio.join();
    EXPECT_EQ(lv2.CurrentProgram(), 5);
    // Had a run taken program 3's ports as edits to program 5, the stored values would no longer
    // match.
    EXPECT_EQ(lv2.Values(), ProgramValues(bank, 5))
        << "no port of one program was read back into another: program 5 plays as stored";
    EXPECT_EQ(Ports(lv2), AsFloats(ProgramValues(bank, 5))) << "and the ports show it";
}
