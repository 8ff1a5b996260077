// kolvane-compare: the CPU cost of Kolvane next to a peer VST 2.4 instrument, both playing the
// same held chord through the same host code, interleaved over several rounds.
#include "HostSession.h"
#include "Measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Order matters for the two paths: --program and --survey apply to the first module,
// --peer-program to the second.
constexpr char kUsage[] =
    "usage: kolvane-compare [options] KOLVANE.so PEER.so\n"
    "  --program N       the first module's program (default 0)\n"
    "  --survey COUNT    time programs 0 to COUNT-1 of the first module and compare the\n"
    "                    heaviest (overrides --program)\n"
    "  --peer-program N  the peer's program (default: the one it starts with)\n"
    "  --seconds S       length of each render (default 20)\n"
    "  --rounds R        rounds, each rendering both once (default 5)\n";

constexpr double kSilence = 1e-5; // an RMS below this counts as no sound
// The survey renders as long as the comparison: a cost can grow late in a render (a decay that
// reaches the subnormal range, a filter that opens), which a short render would miss.
constexpr int kSurveyRounds = 3;

// The program defaults differ: 0 selects a program in the first module, while -1 leaves the peer
// on the one it starts with. A surveyCount of 0 or less skips the survey.
struct Options {
    Contender first{"Kolvane", "", 0};
    Contender peer{"peer", "", -1};
    int surveyCount = 0;
    int rounds = 5;
    RenderSettings settings;
};

// Options and paths may be mixed; the first path found is the first module and the second is the
// peer. An option name given as the last argument has no value, so it falls through to the "--"
// test and fails the parse. atoi and atof turn text that is not a number into 0, which the final
// check rejects for rounds and seconds but which passes as program 0.
bool ParseOptions(int argc, char** argv, Options& options) {
    std::vector<std::string> modules;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "--program" && hasValue)
            options.first.program = std::atoi(argv[++i]);
        else if (argument == "--peer-program" && hasValue)
            options.peer.program = std::atoi(argv[++i]);
        else if (argument == "--survey" && hasValue)
            options.surveyCount = std::atoi(argv[++i]);
        else if (argument == "--seconds" && hasValue)
            options.settings.seconds = std::atof(argv[++i]);
        else if (argument == "--rounds" && hasValue)
            options.rounds = std::atoi(argv[++i]);
        else if (argument.rfind("--", 0) == 0)
            return false;
        else
            modules.push_back(argument);
    }
    if (modules.size() != 2 || options.rounds < 1 || options.settings.seconds <= 0) return false;
    options.first.modulePath = modules[0];
    options.peer.modulePath = modules[1];
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the label; "/usr/lib/Peer.so" gives "Peer.so".
    options.peer.label = modules[1].substr(modules[1].find_last_of('/') + 1);
    return true;
}

// Opens a session of its own just to read the name, apart from the timed ones, so the rate and
// block size here do not affect any figure. A negative program returns before a module is opened,
// and a failed open gives the same text and drops its error.
std::string ProgramName(const Contender& contender) {
    HostSession session;
    std::string error;
    if (contender.program < 0 || !session.Open(contender.modulePath, 44100.0, 256, error)) {
        return "as it starts";
    }
    return "program " + std::to_string(contender.program) + " \"" +
           session.ProgramName(contender.program) + "\"";
}

// Sets median only when every round succeeds; the first failure returns false with the reason from
// MeasureRound in error. A median keeps one disturbed round from moving the result: 90, 91 and 140
// ns give 91.
bool MedianOf(const Contender& contender, const RenderSettings& settings, int rounds,
              double& median, std::string& error) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        RoundResult result;
        if (!MeasureRound(contender, settings, result, error)) return false;
        times.push_back(result.nanosecondsPerFrame);
    }
    median = Median(times);
    return true;
}

// Times each program and returns the heaviest; -1 on failure.
int HeaviestProgram(const Contender& base, int count, const RenderSettings& settings) {
    std::printf("survey: %g s renders, median of %d\n", settings.seconds, kSurveyRounds);
    int heaviest = -1;
    double heaviestTime = 0.0;
    for (int program = 0; program < count; ++program) {
        // The copy keeps the module path and label of base, so only the program differs between
        // survey entries.
        Contender contender = base;
        contender.program = program;
        double median = 0.0;
        std::string error;
        if (!MedianOf(contender, settings, kSurveyRounds, median, error)) {
            std::fprintf(stderr, "kolvane-compare: %s\n", error.c_str());
            return -1;
        }
        std::printf("  %-40s %8.1f ns/frame\n", ProgramName(contender).c_str(), median);
        // The strict comparison keeps the lower-numbered program on a tie.
        if (median > heaviestTime) heaviest = program, heaviestTime = median;
    }
    return heaviest;
}

// One round renders both, alternating which goes first so neither always runs on a warm cache.
bool RunRounds(const Options& options, std::vector<RoundResult> results[2]) {
    const Contender* contenders[2] = {&options.first, &options.peer};
    for (int round = 0; round < options.rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs 0 then 1, round 1 runs 1 then 0. Results are filed under who, not turn,
            // so results[0] belongs to the first module whatever the order.
            int who = (round + turn) % 2;
            RoundResult result;
            std::string error;
            if (!MeasureRound(*contenders[who], options.settings, result, error)) {
                std::fprintf(stderr, "kolvane-compare: %s\n", error.c_str());
                return false;
            }
            results[who].push_back(result);
        }
        std::printf("  round %d: %s %.1f ns/frame, %s %.1f ns/frame\n", round + 1,
                    options.first.label.c_str(), results[0].back().nanosecondsPerFrame,
                    options.peer.label.c_str(), results[1].back().nanosecondsPerFrame);
    }
    return true;
}

// Prints the medians and their ratio; false when either output was silent in any round.
bool Report(const Options& options, const std::vector<RoundResult> results[2]) {
    const Contender* contenders[2] = {&options.first, &options.peer};
    double medians[2];
    bool sounding = true;
    for (int who = 0; who < 2; ++who) {
        std::vector<double> times;
        double quietest = 1e9;
        for (const RoundResult& result : results[who]) {
            times.push_back(result.nanosecondsPerFrame);
            quietest = std::min(quietest, result.rms);
        }
        medians[who] = Median(times);
        sounding = sounding && quietest > kSilence;
        // Nanoseconds per frame times frames per second is rendering time per second of audio;
        // dividing by 1e9 and multiplying by 100 for a percentage makes the 1e7. At 44100 Hz, 1000
        // ns/frame is 4.41 %.
        std::printf("%-14s %-40s median %8.1f ns/frame (%.2f %% of one core), rms %.4f\n",
                    contenders[who]->label.c_str(), ProgramName(*contenders[who]).c_str(),
                    medians[who], medians[who] * options.settings.sampleRate / 1e7, quietest);
    }
    // Above 1 the first module costs more than the peer. The ratio is printed even when an output
    // was silent; the return value then tells that it is no fair comparison.
    std::printf("ratio %s / %s: %.2f\n", options.first.label.c_str(), options.peer.label.c_str(),
                medians[0] / medians[1]);
    if (!sounding) std::fprintf(stderr, "kolvane-compare: an output was silent\n");
    return sounding;
}

} // namespace

// Exits with 0 when both modules sounded in every round, 1 when a measurement failed or an output
// was silent, and 2 for bad arguments.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.surveyCount > 0) {
        options.first.program =
            HeaviestProgram(options.first, options.surveyCount, options.settings);
        // A failed survey must stop here: passed on, -1 would mean "keep the starting program" to
        // MeasureRound.
        if (options.first.program < 0) return 1;
    }
    std::printf("\n8-note chord held for %g s at %g Hz in blocks of %d, %d rounds\n",
                options.settings.seconds, options.settings.sampleRate, options.settings.blockSize,
                options.rounds);
    std::vector<RoundResult> results[2];
    if (!RunRounds(options, results)) return 1;
    return Report(options, results) ? 0 : 1;
}
