// kolvane-snapshot: draws Kolvane's editor for one program into a PNG file, in-process and
// without a window, with the plug-in's own headless painter.
#include "EditorSnapshot.h"
#include "IGraphics.h"
#include "Kolvane.h"
#include "PendingFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kUsage[] = "usage: kolvane-snapshot [--program N] OUTPUT.png\n";

// The plug-in asks its host for a name and a version when it opens; it gets neither.
VstIntPtr VSTCALLBACK SilentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "kolvane-snapshot: %s\n", message.c_str());
    return 1;
}

bool ParseArguments(int argc, char** argv, int& program, std::string& output) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--program" && i + 1 < argc) {
            char* end = nullptr;
            program = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end || program < 0) return false;
        } else if (argument.rfind("-", 0) == 0 || !output.empty()) {
            return false;
        } else {
            output = argument;
        }
    }
    return !output.empty();
}

bool WriteSnapshot(IGraphics& editor, const std::string& output, std::string& error) {
    PendingFile pending(output);
    if (!pending.Create(error)) return false;
    if (!WriteEditorSnapshot(editor, pending.TempPath().c_str())) {
        error = "cannot write the editor picture to " + output;
        return false;
    }
    return pending.Commit(error);
}

// Opens the instance as a host would, selects the program and paints the editor.
int Snapshot(Kolvane& plugin, int program, const std::string& output) {
    AEffect* effect = plugin.Effect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    if (program >= effect->numPrograms) {
        return Fail("program " + std::to_string(program) + " does not exist (0 to " +
                    std::to_string(effect->numPrograms - 1) + ")");
    }
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    if (!plugin.Editor()) return Fail("the plug-in has no editor");
    if (!plugin.Editor()->OpenSurface()) return Fail("no memory for the editor's surface");
    std::string error;
    if (!WriteSnapshot(*plugin.Editor(), output, error)) return Fail(error);
    std::printf("%s: editor with program %d\n", output.c_str(), program);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int program = 0;
    std::string output;
    if (!ParseArguments(argc, argv, program, output)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto* plugin = new Kolvane(&SilentHost);
    int result = Snapshot(*plugin, program, output);
    AEffect* effect = plugin->Effect();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f); // deletes the instance
    return result;
}
