// The module as a host scans it: one export, one plug-in with a stable id, its ports.
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks what a host reads from the module before it plays anything, and the limits on activation.
// This first test works on the entry and factory alone and gets no instance; the other two create
// one through ClapHost and call its C functions directly. Each test loads a module of its own, so
// the tests do not depend on their order.
TEST(Identity, TheFactoryListsOneInstrumentWithAStableId) {
    ClapModule module;
    ASSERT_TRUE(module.Ready()) << module.Error();
    EXPECT_GE(module.Entry()->version.major, 1u) << "a host takes any 1.x";
    EXPECT_EQ(module.Entry()->get_factory("clap.preset-discovery-factory"), nullptr)
        << "unknown factories are null";
    const clap_plugin_factory* factory = module.Factory();
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // With a count of 1, index 1 is the first one past the end.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.dervani.kolvane") << "sessions key on this id: it never changes";
    EXPECT_STREQ(d->name, "Kolvane");
    EXPECT_STREQ(d->vendor, "Dervani");
    EXPECT_STREQ(d->version_text, KOLVANE_PROJECT_VERSION) << "the project's version";
    std::vector<std::string> features;
    // The array has no length and ends with a null pointer. The vectors are compared element by
    // element, so the order of the features counts too.
    for (const char* const* f = d->features; *f; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"instrument", "synthesizer", "stereo"}));

    // All callbacks in this record are null, so the factory has to turn the id down without
    // calling the host.
    clap_host record = {};
    EXPECT_EQ(factory->create_plugin(factory, &record, "com.dervani.other"), nullptr)
        << "another id builds nothing";
}

TEST(Identity, OneStereoOutputAndOneNoteInputTakingClapNotesAndMidi) {
    ClapModule module;
    ClapHost host;
    ASSERT_NE(host.Create(module), nullptr);
    const auto* audio = host.Extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->count(host.plugin, true), 0u) << "no audio inputs";
    ASSERT_EQ(audio->count(host.plugin, false), 1u);
    clap_audio_port_info port = {};
    ASSERT_TRUE(audio->get(host.plugin, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    // Compared whole, so no further flag may be set, such as the one that offers 64-bit samples.
    EXPECT_EQ(port.flags, CLAP_AUDIO_PORT_IS_MAIN) << "the main port, 32-bit samples";
    EXPECT_STREQ(port.port_type, "stereo");
    // The invalid id means no input shares its buffer with this output, and there is no input port
    // that could.
    EXPECT_EQ(port.in_place_pair, CLAP_INVALID_ID);
    EXPECT_FALSE(audio->get(host.plugin, 1, false, &port));

    const auto* notes = host.Extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(host.plugin, false), 0u);
    ASSERT_EQ(notes->count(host.plugin, true), 1u);
    clap_note_port_info input = {};
    ASSERT_TRUE(notes->get(host.plugin, 0, true, &input));
    // An exact match: announcing another dialect as well, such as MPE, would fail here.
    EXPECT_EQ(input.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ(input.preferred_dialect, CLAP_NOTE_DIALECT_CLAP);

    // The list has no platform condition, so timer and descriptor support must be offered wherever
    // this test runs.
    for (const char* id : {CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT,
                           CLAP_EXT_POSIX_FD_SUPPORT})
        EXPECT_NE(host.plugin->get_extension(host.plugin, id), nullptr) << id << " is offered";
    EXPECT_EQ(host.plugin->get_extension(host.plugin, "clap.latency"), nullptr)
        << "a synth without look-ahead has no latency to report";
}

TEST(Identity, ActivationRefusesRatesTheEngineCannotRun) {
    ClapModule module;
    ClapHost host;
    ASSERT_NE(host.Create(module), nullptr);
    // Each refused call has one bad argument and otherwise usable ones, so a refusal points at
    // that argument.
    EXPECT_FALSE(host.plugin->activate(host.plugin, 500.0, 1, 512)) << "below 1000 Hz";
    EXPECT_FALSE(host.plugin->activate(host.plugin, 44100.0, 1, 0)) << "no frames";
    // 1 << 20 is 1048576 frames, so this asks for 1048577, one above the limit.
    EXPECT_FALSE(host.plugin->activate(host.plugin, 44100.0, 1, (1u << 20) + 1))
        << "more frames than the core sizes its buffers for";
    // This follows three refusals on the same instance, so a refused activation must leave the
    // plug-in able to activate.
    EXPECT_TRUE(host.plugin->activate(host.plugin, 96000.0, 1, 512));
    // CLAP wants a plug-in deactivated before it is destroyed, which happens when host goes out of
    // scope.
    host.plugin->deactivate(host.plugin);
}
} // namespace
