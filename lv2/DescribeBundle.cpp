// Writes Kolvane.lv2's descriptions (manifest.ttl, kolvane.ttl, presets.ttl) from the product's
// own parameter table and factory programs. Run at build time: kolvane-lv2-ttl <bundle folder>.
#include "ChoiceLabels.h"
#include "CoreInstance.h"
#include "FactoryPresets.h"
#include "IPluginBase.h"
#include "Lv2Names.h"
#include "PluginInstance.h"
#include "ProgramsExtension.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {
using namespace kolvane_lv2;

// Each of the three files starts with this block, because Turtle prefixes hold only within their
// own file. A new prefix used by a writer below must be declared here first.
const char* const kPrefixes = R"(@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .
@prefix doap:  <http://usefulinc.com/ns/doap#> .
@prefix foaf:  <http://xmlns.com/foaf/0.1/> .
@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .
@prefix opts:  <http://lv2plug.in/ns/ext/options#> .
@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .
@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .

)";

// The shortest text that reads back as the same double, always with a decimal point or an
// exponent so that Turtle reads a decimal, not an integer.
std::string Number(double value) {
    char text[64] = {};
    // to_chars ignores the locale, so the decimal mark is a point on every build machine. It
    // writes no terminator, hence the end pointer below. 440 gives "440" and becomes "440.0", 0.25
    // stays as it is, and 100000 comes out as "1e+05", which needs no suffix.
    auto result = std::to_chars(text, text + sizeof text - 3, value);
    std::string number(text, result.ptr);
    if (number.find_first_of(".e") == std::string::npos) number += ".0";
    return number;
}

std::string Quoted(const char* text) {
    std::string quoted = "\"";
    for (const char* c = text; *c; ++c) {
        // Only the quote and the backslash get a backslash in front; other bytes pass unchanged,
        // so UTF-8 names survive.
        if (*c == '"' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "\"";
}

// "Oscillator 1 waveform" -> "oscillator_1_waveform"
std::string Symbol(const char* name) {
    std::string symbol;
    for (const char* c = name; *c; ++c) {
        const char lower = (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
        // Everything but ASCII letters and digits separates words, bytes of UTF-8 characters
        // included. A run of separators gives one underscore and a leading run gives none: "Cutoff
        // (Hz)" becomes "cutoff_hz_" here, and the loop at the end drops the last underscore.
        const bool word = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
        if (word)
            symbol += lower;
        else if (!symbol.empty() && symbol.back() != '_')
            symbol += '_';
    }
    while (!symbol.empty() && symbol.back() == '_')
        symbol.pop_back();
    return symbol;
}

// The manifest and the presets file both take their preset names from here; a host joins the two
// entries by this URI, so they must stay identical.
std::string PresetUri(int index) {
    return std::string("<" KOLVANE_LV2_PRESET_PREFIX) + std::to_string(index) + ">";
}

// The match is exact and case-sensitive. An empty result tells WriteControlPort to leave the unit
// out.
std::string Unit(const char* label) {
    if (std::strcmp(label, "hz") == 0) return "units:hz";
    if (std::strcmp(label, "semitones") == 0) return "units:semitone12TET";
    return "";
}

void WriteScalePoints(std::ostream& out, const IParameter& param, int index) {
    // The points are gathered first because the scalePoint predicate may only be written when at
    // least one follows. Each point puts the comma before itself, unless it is the first.
    std::string points;
    int count = 0;
    const ChoiceLabel* labels = ChoiceLabels(&count);
    for (int i = 0; i < count; ++i)
        if (labels[i].param == index)
            points += (points.empty() ? "" : " ,\n") + std::string("        [ rdfs:label ") +
                      Quoted(labels[i].text) + " ; rdf:value " + Number(labels[i].value) + " ]";
    // Display texts name the values of the switches; every face shows those.
    for (int value = static_cast<int>(param.Minimum()); value <= param.Maximum(); ++value) {
        char text[kParamTextSize] = {};
        param.FormatValue(value, false, text, true);
        // A parameter without display texts adds nothing here, whatever FormatValue wrote, and a
        // value with an empty text is passed over.
        if (param.DisplayTextCount() > 0 && text[0] != '\0')
            points += (points.empty() ? "" : " ,\n") + std::string("        [ rdfs:label ") +
                      Quoted(text) + " ; rdf:value " + Number(value) + " ]";
    }
    if (!points.empty()) out << " ;\n        lv2:scalePoint\n" << points;
}

// The port index equals the parameter index, which the plug-in relies on when it applies its
// control ports by position. The block ends in a comma, so another port must follow it;
// WritePlugin puts the MIDI and audio ports last.
void WriteControlPort(std::ostream& out, const IParameter& param, int index) {
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << Quoted(Symbol(param.Name()).c_str()) << " ;\n"
        << "        lv2:name " << Quoted(param.Name()) << " ;\n"
        << "        lv2:default " << Number(param.DefaultValue()) << " ;\n"
        << "        lv2:minimum " << Number(param.Minimum()) << " ;\n"
        << "        lv2:maximum " << Number(param.Maximum());
    // The maximum above is left without a terminator, so each optional property from here on opens
    // with its own semicolon and may be absent without breaking the statement.
    if (param.Kind() == kKindBool) out << " ;\n        lv2:portProperty lv2:toggled";
    if (param.Kind() == kKindInt) out << " ;\n        lv2:portProperty lv2:integer";
    if (param.Kind() == kKindEnum)
        out << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
    const std::string unit = Unit(param.Label());
    if (!unit.empty()) out << " ;\n        units:unit " << unit;
    WriteScalePoints(out, param, index);
    out << "\n    ] ,\n";
}

void WritePlugin(std::ostream& out, const IPluginBase& plugin) {
    out << kPrefixes << "<" KOLVANE_LV2_URI ">\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n"
        << "    doap:name " << Quoted(DescribeProduct().name) << " ;\n"
        << "    doap:maintainer [ foaf:name " << Quoted(DescribeProduct().vendor) << " ] ;\n"
        << "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        // The audio path allocates nothing; its lock is held by other threads only briefly.
        << "    lv2:optionalFeature lv2:hardRTCapable , opts:options , <" KOLVANE_LV2_PROGRAMS_HOST
           "> ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength ;\n"
        << "    lv2:extensionData state:interface , <" KOLVANE_LV2_PROGRAMS_INTERFACE "> ;\n"
        << "    ui:ui <" KOLVANE_LV2_UI_URI "> ;\n"
        << "    lv2:port\n";
    // Hosts identify ports by symbol, and the presets refer to them that way too, so it has to be
    // unique. Different names can still collide: "Osc 1" and "Osc-1" both give "osc_1". The
    // exception ends the run before a file is written.
    std::set<std::string> symbols;
    for (int i = 0; i < plugin.ParamCount(); ++i) {
        if (!symbols.insert(Symbol(plugin.Param(i)->Name())).second)
            throw std::runtime_error("two parameters share the port symbol of " +
                                     std::string(plugin.Param(i)->Name()));
        WriteControlPort(out, *plugin.Param(i), i);
    }
    out << "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << kMidiPort << " ;\n"
        << "        lv2:symbol \"midi_in\" ;\n        lv2:name \"MIDI in\"\n    ] ,\n";
    // Channel 0 becomes out_1 on kLeftPort and channel 1 becomes out_2 on the next index. The
    // second one closes the whole plug-in statement with a full stop, so a port added later has to
    // go before it.
    for (int channel = 0; channel < 2; ++channel)
        out << "    [\n        a lv2:OutputPort , lv2:AudioPort ;\n"
            << "        lv2:index " << kLeftPort + channel << " ;\n"
            << "        lv2:symbol \"out_" << channel + 1 << "\" ;\n"
            << "        lv2:name \"Output " << channel + 1 << "\"\n    ]"
            << (channel == 0 ? " ,\n" : " .\n");
    // The programs extension's URIs are named in no schema a validator reads: say what they are.
    out << "\n<" KOLVANE_LV2_PROGRAMS_INTERFACE "> a lv2:ExtensionData .\n"
        << "<" KOLVANE_LV2_PROGRAMS_UI_INTERFACE "> a lv2:ExtensionData .\n"
        << "<" KOLVANE_LV2_PROGRAMS_HOST "> a lv2:Feature .\n";
    // Instance access is optional because the UI can build an instance for display when the host
    // does not offer it. The idle interface appears both as a host feature and as extension data:
    // the UI's idle calls are what pass the editor's gestures on to the host.
    out << "\n<" KOLVANE_LV2_UI_URI ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , ui:idleInterface , ui:noUserResize ,\n"
        << "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:extensionData ui:idleInterface , <" KOLVANE_LV2_PROGRAMS_UI_INTERFACE "> .\n";
}

void WritePresets(std::ostream& out, const IPluginBase& plugin) {
    out << kPrefixes;
    // Factory program p is read from the instance's slot p, so the factory programs must fill the
    // first slots in order.
    for (int p = 0; p < FactoryPresetCount(); ++p) {
        const IPresetSlot* slot = plugin.Preset(p);
        out << PresetUri(p) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo <" KOLVANE_LV2_URI "> ;\n"
            << "    rdfs:label " << Quoted(slot->name) << " ;\n    lv2:port\n";
        for (int i = 0; i < plugin.ParamCount(); ++i) {
            double value = 0.0;
            // The slot's state holds one 8-byte double per parameter in index order: parameter 3
            // starts at byte 24. Changing that layout means changing this offset.
            slot->state.ReadDouble(&value, i * 8);
            out << "        [ lv2:symbol " << Quoted(Symbol(plugin.Param(i)->Name()).c_str())
                << " ; pset:value " << Number(value) << " ]"
                << (i + 1 < plugin.ParamCount() ? " ,\n" : " .\n\n");
        }
    }
}

// A host reads the manifest first and follows seeAlso for the rest, so it holds just the types,
// the binaries and pointers to the other two files.
void WriteManifest(std::ostream& out) {
    out << kPrefixes << "<" KOLVANE_LV2_URI ">\n    a lv2:Plugin ;\n"
        << "    lv2:binary <" << kDspBinary << "> ;\n"
        << "    rdfs:seeAlso <kolvane.ttl> .\n\n"
        << "<" KOLVANE_LV2_UI_URI ">\n    a ui:X11UI ;\n"
        << "    ui:binary <" << kUiBinary << "> ;\n"
        << "    rdfs:seeAlso <kolvane.ttl> .\n\n";
    // This must cover the same indexes as WritePresets, since a host finds presets.ttl through
    // these entries.
    for (int p = 0; p < FactoryPresetCount(); ++p)
        out << PresetUri(p) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo <" KOLVANE_LV2_URI "> ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps line ends as written on every platform. When the file cannot be opened,
    // the write does nothing and the result is false.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle folder>\n", argv[0]);
        return 2;
    }
    // The instance only lends its tables: its host calls go nowhere.
    CoreInstance instance;
    // All three texts are complete in memory before the first file is opened, so an exception
    // while describing leaves an existing bundle as it was.
    std::ostringstream manifest, description, presets;
    try {
        WriteManifest(manifest);
        WritePlugin(description, instance.Core());
        WritePresets(presets, instance.Core());
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "%s\n", fault.what());
        return 1;
    }
    const std::string folder = argv[1];
    // The first failure stops the chain, and files already written stay. The folder must exist,
    // because opening a file does not create it.
    if (!WriteFile(folder + "/manifest.ttl", manifest.str()) ||
        !WriteFile(folder + "/kolvane.ttl", description.str()) ||
        !WriteFile(folder + "/presets.ttl", presets.str())) {
        std::fprintf(stderr, "cannot write the descriptions into %s\n", argv[1]);
        // A build script can tell the cases apart: 2 for wrong arguments, 1 for a failed
        // description or write.
        return 1;
    }
    return 0;
}
