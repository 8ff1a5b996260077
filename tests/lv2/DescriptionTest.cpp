// The bundle as a host discovers it: every port and preset against the product's own tables.
#include "Lv2Host.h"

#include "ChoiceLabels.h"
#include "IPluginVST.h"
#include "PluginFactory.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {
class BundleTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use plugin
    // without checking it again.
    void SetUp() override {
        plugin = world.Kolvane();
        ASSERT_NE(plugin, nullptr) << "lilv finds the plug-in on LV2_PATH";
    }
    // Nodes made by Uri belong to the caller, so this helper and PortHas free theirs after the one
    // query they serve.
    bool PortIs(const LilvPort* port, const char* classUri) {
        LilvNode* node = world.Uri(classUri);
        bool is = lilv_port_is_a(plugin, port, node);
        lilv_node_free(node);
        return is;
    }
    bool PortHas(const LilvPort* port, const char* propertyUri) {
        LilvNode* node = world.Uri(propertyUri);
        bool has = lilv_port_has_property(plugin, port, node);
        lilv_node_free(node);
        return has;
    }
    // The world is shared by all tests in the process, so its bundles are loaded once; plugin
    // points into it and is not freed here.
    Lv2World& world = Lv2World::Get();
    const LilvPlugin* plugin = nullptr;
    // Expected values come from a product instance created directly, not through lilv, so the
    // description is compared with an independent source.
    std::unique_ptr<IPluginVST> product{CreatePlugin(nullptr)}; // the tables themselves
};

// A missing node becomes an empty text, so a gap in the description shows up as a failed
// comparison instead of a crash.
std::string Text(const LilvNode* node) {
    return node ? lilv_node_as_string(node) : "";
}

// The exact number a description wrote, read as a double rather than lilv's float.
double Exact(const LilvNode* node) {
    // Written "0.1" gives the double nearest to 0.1, whereas a float widened to double would
    // differ from the parameter's value. A missing node gives an odd number rather than 0, which
    // could pass for a real minimum or default.
    return node ? std::strtod(lilv_node_as_string(node), nullptr) : -12345.0;
}
} // namespace

TEST_F(BundleTest, ControlPortsAreTheParametersInPlainUnits) {
    // Fatal, because the loop below fetches ports by index and relies on all of them being there.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 41u) << "38 controls, MIDI in, two outputs";
    // Parameter index, then value, then text: the form in which the scale points of a port are
    // collected further down.
    std::map<int, std::map<double, std::string>> labels;
    int count = 0;
    const ChoiceLabel* choice = ChoiceLabels(&count);
    for (int i = 0; i < count; ++i)
        labels[choice[i].param][choice[i].value] = choice[i].text;
    // The on/off pair for parameter 12 is supplied here and replaces anything the table may have
    // put under that index.
    labels[12] = {{0, "off"}, {1, "on"}};

    // Port index and parameter index are the same number for the 38 controls; the preset test and
    // the test host depend on this too.
    for (int i = 0; i < 38; ++i) {
        const IParameter& param = *product->Param(i);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
        EXPECT_TRUE(PortIs(port, LV2_CORE__InputPort) && PortIs(port, LV2_CORE__ControlPort))
            << "port " << i << " is a control input";
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(Text(name), param.Name()) << "port " << i << " carries the whole name";
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // lilv hands over new nodes for the three values, to be freed by the caller, and leaves a
        // pointer null where the description gives no value; Exact copes with that.
        lilv_port_get_range(plugin, port, &def, &min, &max);
        EXPECT_EQ(Exact(def), param.DefaultValue()) << param.Name() << ": default";
        EXPECT_EQ(Exact(min), param.Minimum()) << param.Name() << ": minimum";
        EXPECT_EQ(Exact(max), param.Maximum()) << param.Name() << ": maximum";
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        const ParamKind kind = param.Kind();
        // Comparing two truth values checks both directions: the property must be present for the
        // matching kind and absent for the others. An enumeration must carry the integer property
        // as well.
        EXPECT_EQ(PortHas(port, LV2_CORE__toggled), kind == kKindBool) << param.Name();
        EXPECT_EQ(PortHas(port, LV2_CORE__integer), kind == kKindInt || kind == kKindEnum)
            << param.Name();
        EXPECT_EQ(PortHas(port, LV2_CORE__enumeration), kind == kKindEnum) << param.Name();

        LilvNode* unitKey = world.Uri(LV2_UNITS__unit);
        LilvNodes* units = lilv_port_get_value(plugin, port, unitKey);
        const std::string label = param.Label();
        // Any label other than these two expects an empty text, so such a port must declare no
        // unit at all.
        const std::string expectedUnit = label == "hz"          ? LV2_UNITS__hz
                                         : label == "semitones" ? LV2_UNITS__semitone12TET
                                                                : "";
        // The first node still belongs to the collection, so its text is copied out before the
        // collection is freed.
        EXPECT_EQ(units && lilv_nodes_size(units) ? Text(lilv_nodes_get_first(units)) : "",
                  expectedUnit)
            << param.Name() << ": unit from the label \"" << label << "\"";
        lilv_nodes_free(units);
        lilv_node_free(unitKey);

        // A map sorts by value, so the order of the scale points in the description doesn't
        // matter.
        std::map<double, std::string> points;
        LilvScalePoints* scale = lilv_port_get_scale_points(plugin, port);
        LILV_FOREACH(scale_points, it, scale) {
            const LilvScalePoint* point = lilv_scale_points_get(scale, it);
            points[Exact(lilv_scale_point_get_value(point))] =
                Text(lilv_scale_point_get_label(point));
        }
        lilv_scale_points_free(scale);
        // For a parameter without choices, labels[i] creates an empty map, so its port must have
        // no scale points.
        EXPECT_EQ(points, labels[i]) << param.Name() << ": labelled choices";
    }
}

TEST_F(BundleTest, MidiComesInAsAnAtomSequenceAndSoundLeavesThroughTwoOutputs) {
    // The MIDI port comes right after controls 0 to 37, and the outputs are 39 and 40;
    // Lv2Instance::Prepare connects its buffers by the same numbers.
    const LilvPort* midi = lilv_plugin_get_port_by_index(plugin, 38);
    EXPECT_TRUE(PortIs(midi, LV2_CORE__InputPort) && PortIs(midi, LV2_ATOM__AtomPort));
    LilvNode* midiEvent = world.Uri(LV2_MIDI__MidiEvent);
    EXPECT_TRUE(lilv_port_supports_event(plugin, midi, midiEvent)) << "it takes MIDI events";
    lilv_node_free(midiEvent);
    for (int i : {39, 40}) {
        const LilvPort* out = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
        EXPECT_TRUE(PortIs(out, LV2_CORE__OutputPort) && PortIs(out, LV2_CORE__AudioPort))
            << "port " << i << " is an audio output";
    }
    const LilvNode* pluginClass = lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin));
    EXPECT_EQ(Text(pluginClass), LV2_CORE__InstrumentPlugin) << "hosts list it as an instrument";
}

TEST_F(BundleTest, PresetsAreInitAndTheFactoryProgramsWithTheirExactValues) {
    LilvNode* presetClass = world.Uri(LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    ASSERT_EQ(lilv_nodes_size(presets), 24u) << "Init and 23 factory programs";
    UridMap& urids = world.Urids();
    std::set<int> slots;
    LILV_FOREACH(nodes, it, presets) {
        const LilvNode* uri = lilv_nodes_get(presets, it);
        const std::string text = Text(uri);
        // The slot is the number after the last slash, so a URI ending in "/7" is program 7. Text
        // that isn't a number gives 0 and would then collide with slot 0 in the set checked at the
        // end.
        const int slot = std::atoi(text.substr(text.rfind('/') + 1).c_str());
        ASSERT_LT(slot, 24) << text;
        // Loading the bundles doesn't read the data of a preset, only where to find it. Without
        // this call the state and the port values below would be missing.
        lilv_world_load_resource(world.World(), uri);
        LilvState* state = lilv_state_new_from_world(world.World(), urids.MapFeature(), uri);
        ASSERT_NE(state, nullptr) << text;
        EXPECT_EQ(std::string(lilv_state_get_label(state)), product->PresetName(slot))
            << "preset " << slot << " is named as its program";
        // A preset that carried state properties would also hold data that this test does not
        // compare.
        EXPECT_EQ(lilv_state_get_num_properties(state), 0u) << "presets are port values only";
        lilv_state_free(state);

        // The values as written, to the last digit: lilv's state holds them as floats.
        LilvNode* portKey = world.Uri(LV2_CORE__port);
        LilvNode* symbolKey = world.Uri(LV2_CORE__symbol);
        LilvNode* valueKey = world.Uri(LV2_PRESETS__value);
        // With subject and predicate given and the object left open, this returns the preset's
        // port nodes, each holding a symbol and a value.
        LilvNodes* ports = lilv_world_find_nodes(world.World(), uri, portKey, nullptr);
        EXPECT_EQ(lilv_nodes_size(ports), 38u) << "preset " << slot << " sets every control";
        const IPresetSlot* program = product->Preset(slot);
        LILV_FOREACH(nodes, p, ports) {
            const LilvNode* port = lilv_nodes_get(ports, p);
            LilvNode* symbol = lilv_world_get(world.World(), port, symbolKey, nullptr);
            LilvNode* value = lilv_world_get(world.World(), port, valueKey, nullptr);
            LilvNode* symbolText = lilv_new_string(world.World(), lilv_node_as_string(symbol));
            // The lookup goes through the symbol, so a preset may list its ports in any order.
            const LilvPort* controlPort = lilv_plugin_get_port_by_symbol(plugin, symbolText);
            ASSERT_NE(controlPort, nullptr) << "preset " << slot << " names a real port";
            const uint32_t index = lilv_port_get_index(plugin, controlPort);
            double stored = 0.0;
            // The program's state is a row of doubles in parameter order, eight bytes each:
            // parameter 3 starts at byte 24.
            program->state.ReadDouble(&stored, static_cast<int32_t>(index * 8));
            // Compared without tolerance: the description has to be written with enough digits to
            // give back the same double.
            EXPECT_EQ(Exact(value), stored) << "preset " << slot << ", " << Text(symbol);
            lilv_node_free(symbolText);
            lilv_node_free(symbol);
            lilv_node_free(value);
        }
        lilv_nodes_free(ports);
        lilv_node_free(portKey);
        lilv_node_free(symbolKey);
        lilv_node_free(valueKey);
        slots.insert(slot);
    }
    // The set drops duplicates, so with 24 presets a size of 24 means that no two share a slot.
    EXPECT_EQ(slots.size(), 24u) << "one preset per program slot 0 to 23";
    lilv_nodes_free(presets);
    lilv_node_free(presetClass);
}
