// kolvane-render: renders a VST 2.4 instrument offline, from a Standard MIDI File or a built-in
// phrase, into a WAV file.
#include "HostSession.h"
#include "PendingFile.h"
#include "Phrases.h"
#include "Smf.h"
#include "WavWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: kolvane-render [options] MODULE.so OUTPUT.wav\n"
    "       kolvane-render --list-programs | --list-params MODULE.so\n"
    "\n"
    "  --midi FILE         play a Standard MIDI File (format 0 or 1)\n"
    "  --phrase NAME       play a built-in phrase: chord, bass, legato or demo (default demo)\n"
    "  --program N         select program N before playing\n"
    "  --param KEY=VALUE   set a parameter to a normalised VALUE in [0, 1]; KEY is its index\n"
    "                      or its name (repeatable, applied after --program)\n"
    "  --rate HZ           sample rate (default 44100)\n"
    "  --block FRAMES      block size (default 256)\n"
    "  --tail SECONDS      release time rendered after the last event (default 1.5); with\n"
    "                      --end-below, the longest one\n"
    "  --end-below DBFS    end the render once the output has stayed below this level for a\n"
    "                      second after the last event (at most --tail seconds after it)\n"
    "  --format FORMAT     float (32-bit float, default) or pcm24 (24-bit PCM)\n"
    "  --gain DB           level change applied to the written file (default 0)\n"
    "  --list-programs     print the plug-in's programs, one per line, and exit\n"
    "  --list-params       print the plug-in's parameters, one per line, and exit\n";

struct ParamSetting {
    std::string key; // an index or a name
    float value = 0.0f;
};

struct Options {
    std::string modulePath;
    std::string outputPath;
    std::string midiPath;
    Phrase phrase = Phrase::Demo;
    bool phraseGiven = false;
    int program = -1;
    std::vector<ParamSetting> params;
    double sampleRate = 44100.0;
    int blockSize = 256;
    double tailSeconds = 1.5;
    double endBelowDb = 0.0;
    bool endBelowGiven = false;
    WavFormat format = WavFormat::Float32;
    double gainDb = 0.0;
    bool listPrograms = false;
    bool listParams = false;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "kolvane-render: %s\n", message.c_str());
    return 1;
}

// The whole text must be a number, and value is left alone on failure. Text too long for a long is
// clamped by strtol to its limit, which the range test then rejects; what passes fits an int.
bool ParseInt(const std::string& text, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || parsed < -1000000000L || parsed > 1000000000L) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Rejects infinities and NaN, which strtod accepts, as well as overflow. Unlike ParseInt it writes
// value even when it fails.
bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && std::isfinite(value);
}

bool ParseParamSetting(const std::string& text, ParamSetting& setting, std::string& error) {
    // The last equals sign splits the text, so a parameter name may contain one: "A=B=0.5" sets
    // "A=B" to 0.5. An empty key is refused here, and IsIndex relies on that.
    size_t equals = text.rfind('=');
    double value = 0.0;
    if (equals == std::string::npos || equals == 0 ||
        !ParseNumber(text.substr(equals + 1), value)) {
        error = "--param wants KEY=VALUE, got \"" + text + "\"";
        return false;
    }
    if (value < 0.0 || value > 1.0) {
        error = "--param " + text + ": the value must be normalised, between 0 and 1";
        return false;
    }
    setting.key = text.substr(0, equals);
    setting.value = static_cast<float>(value);
    return true;
}

// One option that takes a value: how to store it, and what it must satisfy.
struct ValueOption {
    // apply stores the value before checking its range, so after a false result options may hold
    // the rejected value and must not be used. requirement completes the message: "--block wants a
    // block size from 1 to 8192, got "0"".
    const char* name;
    bool (*apply)(Options& options, const std::string& value);
    const char* requirement;
};

const ValueOption kValueOptions[] = {
    {"--gain",
     [](Options& o, const std::string& v) {
         return ParseNumber(v, o.gainDb) && o.gainDb >= -60.0 && o.gainDb <= 24.0;
     },
     "a level change in dB from -60 to 24"},
    {"--midi",
     [](Options& o, const std::string& v) {
         o.midiPath = v;
         return !v.empty();
     },
     "a file name"},
    {"--phrase",
     [](Options& o, const std::string& v) {
         o.phraseGiven = true;
         return PhraseFromName(v, o.phrase);
     },
     "chord, bass, legato or demo"},
    {"--program",
     [](Options& o, const std::string& v) { return ParseInt(v, o.program) && o.program >= 0; },
     "a program number from 0"},
    {"--rate",
     [](Options& o, const std::string& v) {
         return ParseNumber(v, o.sampleRate) && o.sampleRate >= 8000 && o.sampleRate <= 384000;
     },
     "a sample rate from 8000 to 384000"},
    {"--block",
     [](Options& o, const std::string& v) {
         return ParseInt(v, o.blockSize) && o.blockSize >= 1 && o.blockSize <= 8192;
     },
     "a block size from 1 to 8192"},
    {"--tail",
     [](Options& o, const std::string& v) {
         return ParseNumber(v, o.tailSeconds) && o.tailSeconds >= 0 && o.tailSeconds <= 600;
     },
     "a time in seconds from 0 to 600"},
    {"--format", [](Options& o, const std::string& v) { return WavFormatFromName(v, o.format); },
     "float or pcm24"},
    {"--end-below",
     [](Options& o, const std::string& v) {
         o.endBelowGiven = true;
         return ParseNumber(v, o.endBelowDb) && o.endBelowDb >= -200.0 && o.endBelowDb <= 0.0;
     },
     "a level in dBFS from -200 to 0"},
};

bool ApplyValueOption(Options& options, const std::string& name, const std::string& value,
                      std::string& error) {
    // Handled apart from the table because it collects settings instead of overwriting one field,
    // and its errors need more detail. For the table's options, the last occurrence wins.
    if (name == "--param") {
        ParamSetting setting;
        if (!ParseParamSetting(value, setting, error)) return false;
        options.params.push_back(setting);
        return true;
    }
    for (const ValueOption& option : kValueOptions) {
        if (name != option.name) continue;
        if (option.apply(options, value)) return true;
        error = name + " wants " + option.requirement + ", got \"" + value + "\"";
        return false;
    }
    error = "unknown option " + name;
    return false;
}

// Must accept the same names as ApplyValueOption, since ParseArguments uses it to decide whether
// the next argument belongs to this one.
bool TakesValue(const std::string& name) {
    return name == "--param" || std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                                            [&](const ValueOption& o) { return name == o.name; });
}

bool CheckPositionals(Options& options, const std::vector<std::string>& positionals,
                      std::string& error) {
    size_t wanted = options.listPrograms || options.listParams ? 1 : 2;
    if (positionals.size() != wanted) {
        error = wanted == 1 ? "give the module" : "give the module and the output file";
        return false;
    }
    options.modulePath = positionals[0];
    if (wanted == 2) options.outputPath = positionals[1];
    // Checked after all arguments are read, so the order of the two options does not matter.
    if (!options.midiPath.empty() && options.phraseGiven) {
        error = "use either --midi or --phrase, not both";
        return false;
    }
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& error) {
    std::vector<std::string> positionals;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--list-programs") {
            options.listPrograms = true;
        } else if (argument == "--list-params") {
            options.listParams = true;
        } else if (TakesValue(argument)) {
            if (i + 1 >= argc) {
                error = argument + " wants a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--gain -6" works although the
            // value starts with a dash.
            if (!ApplyValueOption(options, argument, argv[++i], error)) return false;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option " + argument;
            return false;
        } else {
            positionals.push_back(argument);
        }
    }
    return CheckPositionals(options, positionals, error);
}

bool LoadEvents(const Options& options, EventList& events, std::string& error) {
    if (!options.midiPath.empty()) {
        return ReadSmfFile(options.midiPath, options.sampleRate, events, error);
    }
    events = PhraseEvents(options.phrase, options.sampleRate);
    return true;
}

// An empty key would count as an index. A key such as "-1" does not and is looked up as a name.
// The unsigned char parameter matters because isdigit is undefined for negative values other than
// EOF.
bool IsIndex(const std::string& key) {
    return std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool ApplyParam(HostSession& session, const ParamSetting& setting, std::string& error) {
    int index = -1;
    if (IsIndex(setting.key)) {
        // An index too large to parse is as absent as one past the last parameter.
        if (!ParseInt(setting.key, index)) index = session.ParamCount();
        return session.SetParam(index, setting.value, error);
    }
    // A parameter whose name is all digits is not reachable here, since such a key was already
    // taken as an index.
    index = session.FindParam(setting.key);
    if (index < 0) {
        error = "unknown parameter name \"" + setting.key + "\" (--list-params shows the names)";
        return false;
    }
    return session.SetParam(index, setting.value, error);
}

bool ApplySettings(HostSession& session, const Options& options, std::string& error) {
    // The program goes first because selecting one can replace parameter values, which would undo
    // the settings below.
    if (options.program >= 0 && !session.SelectProgram(options.program, error)) return false;
    for (const ParamSetting& setting : options.params) {
        if (!ApplyParam(session, setting, error)) return false;
    }
    return true;
}

void List(HostSession& session, const Options& options) {
    // When both list options are given, the programs are listed and the parameters are not.
    bool programs = options.listPrograms;
    int count = programs ? session.ProgramCount() : session.ParamCount();
    for (int index = 0; index < count; ++index) {
        std::string name = programs ? session.ProgramName(index) : session.ParamName(index);
        std::printf("%d\t%s\n", index, name.c_str());
    }
}

// Past the last event, how long the output must stay below the --end-below level.
constexpr double kQuietSeconds = 1.0;

bool RenderToFile(HostSession& session, const EventList& events, const Options& options,
                  std::string& error) {
    PendingFile pending(options.outputPath);
    WavWriter writer;
    if (!pending.Create(error) ||
        !writer.Open(pending.TempPath(), options.sampleRate, options.format, error)) {
        return false;
    }
    const int64_t lastEvent = LastEventFrame(events);
    const int64_t frames = lastEvent + std::llround(options.tailSeconds * options.sampleRate);
    const int64_t quietFrames = std::llround(kQuietSeconds * options.sampleRate);
    const float threshold = static_cast<float>(std::pow(10.0, options.endBelowDb / 20.0));
    int64_t rendered = 0, lastLoud = 0;
    bool written = true;
    float peak = 0.0f;
    const float gain = static_cast<float>(std::pow(10.0, options.gainDb / 20.0));
    std::vector<float> scaledLeft, scaledRight;
    auto sink = [&](const float* left, const float* right, int count) {
        scaledLeft.assign(left, left + count);
        scaledRight.assign(right, right + count);
        for (size_t i = 0; i < scaledLeft.size(); ++i) {
            if (std::fabs(left[i]) >= threshold || std::fabs(right[i]) >= threshold)
                lastLoud = rendered + static_cast<int64_t>(i);
            scaledLeft[i] *= gain;
            scaledRight[i] *= gain;
            peak = std::max({peak, std::fabs(scaledLeft[i]), std::fabs(scaledRight[i])});
        }
        rendered += count;
        written = writer.Write(scaledLeft.data(), scaledRight.data(), count);
        const bool ended = options.endBelowGiven && rendered > lastEvent &&
                           rendered - std::max(lastLoud, lastEvent) >= quietFrames;
        return written && !ended;
    };
    session.Render(events, frames, sink);
    if (!written) {
        error = "cannot write " + options.outputPath + ": " + writer.WriteError();
        return false;
    }
    if (!writer.Close(error) || !pending.Commit(error)) return false;
    std::printf("%s: %.2f s, peak %.3f\n", options.outputPath.c_str(),
                rendered / options.sampleRate, peak);
    return true;
}

int Run(const Options& options) {
    std::string error;
    EventList events;
    bool listing = options.listPrograms || options.listParams;
    // A listing needs no events, so LoadEvents is skipped for it.
    if (!listing && !LoadEvents(options, events, error)) return Fail(error);
    HostSession session;
    if (!session.Open(options.modulePath, options.sampleRate, options.blockSize, error)) {
        return Fail(error);
    }
    if (listing) {
        List(session, options);
        return 0;
    }
    if (!ApplySettings(session, options, error)) return Fail(error);
    if (!RenderToFile(session, events, options, error)) return Fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument, which lets it work without the module and
    // output file that ParseArguments demands.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    std::string error;
    if (!ParseArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "kolvane-render: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    return Run(options);
}
