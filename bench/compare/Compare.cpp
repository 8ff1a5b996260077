// kolvane-compare: the CPU and memory cost of Kolvane next to a peer VST 2.4 instrument, both
// driven by the same host code in one process pinned to one processor, as one table.
#include "HostSession.h"
#include "Measure.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shown whenever ParseOptions returns false. The defaults named in the text are set in Options,
// RenderSettings and Pin, so a change there must be repeated here.
constexpr char kUsage[] =
    "usage: kolvane-compare [options] KOLVANE.so PEER.so\n"
    "  --heavy LIST      the first module's heaviest programs, by number (default 8,23)\n"
    "  --survey COUNT    time programs 0 to COUNT-1 of the first module at 8 notes and take\n"
    "                    the two heaviest (overrides --heavy)\n"
    "  --seconds S       length of each timed render (default 5)\n"
    "  --rounds R        rounds, each rendering both once (default 5)\n"
    "  --rate HZ         sample rate (default 48000)\n"
    "  --cpu N           the processor to pin to (default: the last one allowed)\n";

constexpr int kVoiceModeParam = 35; // Kolvane's "Voice mode"; 0.0 is polyphonic
constexpr int kInstances = 20;
// Counted from the release: with the one-second hold, a tail render lasts at most 31 seconds of
// audio.
constexpr double kTailCapSeconds = 30.0;
// Handed over as text, so 0 sets KOLVANE_LANES to "0", while an empty Contender::lanes unsets it.
constexpr int kLaneWidths[] = {8, 4, 2, 0};
constexpr int kSurveyRounds = 3;
constexpr int kHeaviestKept = 2;

struct Options {
    std::string modulePath;
    std::string peerPath;
    // Must not be empty, because Rows takes front() of it. ParseOptions refuses an empty list and
    // main stops when a survey returns none.
    std::vector<int> heavy{8, 23};
    // 0 means no survey; a positive count makes main overwrite heavy.
    int surveyCount = 0;
    int rounds = 5;
    int cpu = -1;
    RenderSettings settings;
};

// Replaces the defaults rather than adding to them: "8,23" gives 8 and 23. An empty text yields no
// item and so returns false.
bool ParseList(const std::string& text, std::vector<int>& values) {
    values.clear();
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        values.push_back(std::atoi(item.c_str()));
    return !values.empty();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--heavy" && hasValue) {
            // The ++i here and in the branches below consumes the value, so that the loop does not
            // take it for a module path.
            if (!ParseList(argv[++i], options.heavy)) return false;
        } else if (argument == "--survey" && hasValue) {
            options.surveyCount = std::atoi(argv[++i]);
        } else if (argument == "--seconds" && hasValue) {
            options.settings.seconds = std::atof(argv[++i]);
        } else if (argument == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
        } else if (argument == "--rate" && hasValue) {
            options.settings.sampleRate = std::atof(argv[++i]);
        } else if (argument == "--cpu" && hasValue) {
            options.cpu = std::atoi(argv[++i]);
        } else if (argument.rfind("--", 0) == 0) {
            // Reached by an unknown option and also by a known one that is the last argument:
            // hasValue is false then, and its own branch is passed over.
            return false;
        } else {
            modules.push_back(argument);
        }
    }
    // At least one round is needed for PrintRow to have values to take a median of, and the
    // timings divide by a frame count derived from the seconds.
    if (modules.size() != 2 || options.rounds < 1 || options.settings.seconds <= 0) return false;
    options.modulePath = modules[0];
    options.peerPath = modules[1];
    return true;
}

// Pins the process to one processor, so that neither contender gets a faster or a warmer one.
int Pin(int wanted) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    int cpu = wanted;
    // Runs only when no processor was asked for. It goes through the whole set without stopping,
    // so the last hit, the highest allowed number, stays in cpu.
    for (int c = 0; wanted < 0 && c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cpu = c;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}

// Opens an instance just to read the name. The rate and block size are arbitrary because nothing
// is rendered. A module that fails to open gives "?", and the label can still be built.
std::string ProgramName(const std::string& modulePath, int program) {
    HostSession session;
    std::string error;
    if (!session.Open(modulePath, 48000.0, 256, error)) return "?";
    return session.ProgramName(program);
}

// One figure of both contenders; a row prints their medians and the ratio.
struct Row {
    std::string label;
    std::string unit;
    // Called by PrintRow once per contender and round; first is true for Kolvane and false for the
    // peer. It returns true with value set, or false with error set.
    std::function<bool(bool first, double& value, std::string& error)> measure;
};

// Returns false so that a caller can report and give up in one statement.
bool Fail(const std::string& error) {
    std::fprintf(stderr, "kolvane-compare: %s\n", error.c_str());
    return false;
}

// Rounds alternate which contender goes first, so neither always runs on a warm cache.
bool PrintRow(const Row& row, int rounds) {
    std::vector<double> values[2];
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs 0 then 1, round 1 runs 1 then 0, and so on. Index 0 is Kolvane whatever
            // the turn, so values stays sorted by contender.
            const int who = (round + turn) % 2;
            double value = 0.0;
            std::string error;
            if (!row.measure(who == 0, value, error)) return Fail(row.label + ": " + error);
            values[who].push_back(value);
        }
    }
    const double first = Median(values[0]), peer = Median(values[1]);
    // A ratio below 1 means Kolvane's figure is the smaller one. A peer median of zero prints 0.00
    // instead of dividing by it.
    std::printf("%-44s %-9s %10.2f %10.2f %8.2f\n", row.label.c_str(), row.unit.c_str(), first,
                peer, peer != 0.0 ? first / peer : 0.0);
    // A row can take long to measure, so it is pushed out at once even when stdout is a pipe or a
    // file.
    std::fflush(stdout);
    return true;
}

// With polyphonic set, the voice mode is overridden after the program is selected; otherwise the
// program's own mode stands. An empty lanes leaves KOLVANE_LANES unset.
Contender Kolvane(const Options& o, int program, bool polyphonic, const std::string& lanes = "") {
    Contender c{"Kolvane", o.modulePath, program, {}, lanes};
    if (polyphonic) c.params.push_back({kVoiceModeParam, 0.0f});
    return c;
}

Row ChordRow(const std::string& label, const Contender& first, const Contender& peer, int notes,
             const RenderSettings& settings) {
    // Captures by copy: the row is run by PrintRow long after the contenders and settings passed
    // in here have gone. Nothing is rendered while the row is built.
    return {label, "ns/frame", [=](bool isFirst, double& value, std::string& error) {
                double rms = 0.0;
                if (!TimeHeldChord(isFirst ? first : peer, settings, notes, value, rms, error))
                    return false;
                // A chord that makes no sound would look cheap, so an RMS under 1e-5 (100 dB below
                // full scale) fails the row. The idle row, with 0 notes, is exempt.
                if (notes > 0 && rms < 1e-5) error = "the chord was silent";
                return notes == 0 || rms >= 1e-5;
            }};
}

// For a field of Result, a row's measurement that takes that field of what `measure` finds
// for the contender: rows of one measurement each show one of its figures.
template <class Result, class Measure>
auto FigureOf(const Contender& first, const Contender& peer, Measure measure) {
    // Two steps: calling the outer lambda with a member pointer yields the inner one, which fits
    // Row::measure. The inner one runs the whole measurement on a Result of its own and hands back
    // the chosen field.
    return [=](double Result::*field) {
        return [=](bool isFirst, double& value, std::string& error) {
            Result result;
            if (!measure(isFirst ? first : peer, result, error)) return false;
            value = result.*field;
            return true;
        };
    };
}

// The tail's three figures from one render per contender and round.
std::vector<Row> TailRows(const std::string& name, const Contender& first, const Contender& peer,
                          const RenderSettings& settings) {
    auto figure = FigureOf<TailResult>(
        first, peer, [=](const Contender& c, TailResult& tail, std::string& error) {
            return TimeTail(c, settings, kTailCapSeconds, tail, error);
        });
    return {
        {name + ": sound after the release", "s", figure(&TailResult::soundSeconds)},
        {name + ": from 0.1 s after the sound", "ns/frame",
         figure(&TailResult::nanosecondsPerFrame)},
        {name + ": silence afterwards", "ns/frame", figure(&TailResult::idleNanosecondsPerFrame)}};
}

std::vector<Row> InstanceRows(const Contender& first, const Contender& peer,
                              const RenderSettings& settings) {
    auto figure = FigureOf<InstanceCost>(
        first, peer, [=](const Contender& c, InstanceCost& cost, std::string& error) {
            return MeasureInstances(c, settings, kInstances, cost, error);
        });
    return {{"memory per further instance", "MiB", figure(&InstanceCost::mebibytesEach)},
            {"instantiate + activate", "ms", figure(&InstanceCost::openMilliseconds)}};
}

// The two costliest of programs 0 to count - 1 at eight notes.
std::vector<int> Survey(const Options& o) {
    std::vector<std::pair<double, int>> costs;
    // The cost grows quickly: 128 programs at 3 rounds of 5 seconds are 1920 seconds of audio to
    // render.
    for (int program = 0; program < o.surveyCount; ++program) {
        std::vector<double> times;
        for (int round = 0; round < kSurveyRounds; ++round) {
            double time = 0.0, rms = 0.0;
            std::string error;
            // Programs keep their own voice mode, as in the rows for the heavy programs. The RMS
            // is ignored here, so a silent program is no error.
            if (!TimeHeldChord(Kolvane(o, program, false), o.settings, 8, time, rms, error)) {
                Fail(error);
                // An empty list tells main to stop with exit code 1.
                return {};
            }
            times.push_back(time);
        }
        costs.push_back({Median(times), program});
        std::printf("  survey: program %2d %-24s %8.1f ns/frame\n", program,
                    ProgramName(o.modulePath, program).c_str(), costs.back().first);
    }
    // Sorting through reverse iterators puts the largest cost first. Costs of 50, 90 and 70 for
    // programs 0, 1 and 2 give the order 1, 2, 0. Equal costs put the higher program number first.
    std::sort(costs.rbegin(), costs.rend());
    std::vector<int> heaviest;
    for (size_t i = 0; i < costs.size() && i < kHeaviestKept; ++i)
        heaviest.push_back(costs[i].second);
    return heaviest;
}

// Builds the table in print order, opening the module only to read names. With two heavy programs
// that is 1 idle, 3 chord, 6 heavy, 4 lane, 3 + 6 tail and 2 instance rows, 25 in all.
std::vector<Row> Rows(const Options& o) {
    const Contender peer{"peer", o.peerPath, -1, {}, ""};
    const RenderSettings& s = o.settings;
    std::vector<Row> rows;
    rows.push_back(ChordRow("idle, no note", Kolvane(o, 0, true), peer, 0, s));
    const std::string init = ProgramName(o.modulePath, 0) + " (polyphonic)";
    for (int notes : {1, 4, 8})
        rows.push_back(ChordRow(init + ", " + std::to_string(notes) + " notes", Kolvane(o, 0, true),
                                peer, notes, s));
    for (int program : o.heavy) {
        const std::string name = ProgramName(o.modulePath, program);
        for (int notes : {1, 4, 8})
            rows.push_back(ChordRow(name + ", " + std::to_string(notes) + " notes",
                                    Kolvane(o, program, false), peer, notes, s));
    }
    // After a survey the front is the costliest program; with --heavy it is simply the first one
    // listed.
    const std::string heaviest = ProgramName(o.modulePath, o.heavy.front());
    for (int width : kLaneWidths)
        rows.push_back(ChordRow(heaviest + ", 8 notes, KOLVANE_LANES=" + std::to_string(width),
                                Kolvane(o, o.heavy.front(), false, std::to_string(width)), peer, 8,
                                s));
    for (const Row& row : TailRows("tail, " + init, Kolvane(o, 0, true), peer, s))
        rows.push_back(row);
    for (int program : o.heavy)
        for (const Row& row : TailRows("tail, " + ProgramName(o.modulePath, program),
                                       Kolvane(o, program, false), peer, s))
            rows.push_back(row);
    // Program -1 skips the program change, so the opening time holds no program load, for Kolvane
    // or for the peer.
    for (const Row& row : InstanceRows(Kolvane(o, -1, false), peer, s))
        rows.push_back(row);
    return rows;
}

// The peer may keep user data of its own: it gets a folder that goes when the run ends.
class ScratchDataHome {
public:
    ScratchDataHome() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters. If it fails, path stays empty, the environment is untouched and the
        // destructor removes nothing.
        char pattern[] = "/tmp/kolvane-compare-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path = pattern;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScratchDataHome() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchDataHome(const ScratchDataHome&) = delete;
    ScratchDataHome& operator=(const ScratchDataHome&) = delete;

private:
    std::string path;
};

} // namespace

// Exit codes: 2 for a bad command line, 1 when a survey or a row fails, 0 when the table is
// complete.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Must come before the first module is opened, so that the module finds the variable set, and
    // must outlive the sessions, which are all closed by the time main returns.
    const ScratchDataHome dataHome;
    // The mask applies to the calling thread and is inherited by threads started later, so this
    // too precedes opening a module. A failure is only reported and the run goes on.
    const int cpu = Pin(options.cpu);
    if (cpu < 0) std::fprintf(stderr, "kolvane-compare: cannot pin to a processor\n");
    if (options.surveyCount > 0) {
        options.heavy = Survey(options);
        if (options.heavy.empty()) return 1;
    }
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    const std::string peerName = options.peerPath.substr(options.peerPath.find_last_of('/') + 1);
    std::printf("%g Hz, blocks of %d, %g s renders, median of %d rounds, pinned to processor %d; "
                "the peer plays the program it starts with\n",
                options.settings.sampleRate, options.settings.blockSize, options.settings.seconds,
                options.rounds, cpu);
    std::printf("%-44s %-9s %10s %10s %8s\n", "", "", "Kolvane", peerName.substr(0, 10).c_str(),
                "ratio");
    for (const Row& row : Rows(options)) {
        if (!PrintRow(row, options.rounds)) return 1;
    }
    return 0;
}
