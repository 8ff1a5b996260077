// IPluginVST: construction of the AEffect, host calls and editor attachment.
#include "IPluginVST.h"

#include "IGraphics.h"

namespace {
// Fills in the AEffect through which a VST 2.4 host reaches the plug-in: callbacks, counts, flags
// and identity are copied from the base part of the instance, which is constructed first. The
// object field holds the instance itself, and FromEffect turns it back when the host calls a
// static callback. Attaching an editor or changing the latency later updates the same struct,
// after the base has done its own part. Calls in the other direction go through vstHost.
VstInt32 ArrangementType(int channels) {
    if (channels == 0) return kSpeakerArrEmpty;
    if (channels == 1) return kSpeakerArrMono;
    if (channels == 2) return kSpeakerArrStereo;
    return kSpeakerArrUserDefined;
}

// Packs a version held as major << 16, minor << 8 and patch into decimal digits: 0x00010203
// becomes 1 * 10000 + 2 * 100 + 3 = 10203.
VstInt32 VendorVersion(int32_t version) {
    return (version >> 16) * 10000 + ((version >> 8) & 0xFF) * 100 + (version & 0xFF);
}
} // namespace

// The base receives the address of vstHost before that member is constructed, so its constructor
// may keep the pointer but must not call through it.
IPluginVST::IPluginVST(const PluginIdentity& identity, audioMasterCallback host,
                       IHostServices* otherHost)
    : IPluginBase(identity, otherHost ? otherHost : &vstHost), vstHost(host, &effect) {
    effect.magic = kEffectMagic;
    effect.dispatcher = &IPluginVST::VSTDispatcher;
    effect.process = &IPluginVST::EntryProcessAccumulating;
    effect.setParameter = &IPluginVST::EntrySetParameter;
    effect.getParameter = &IPluginVST::EntryGetParameter;
    effect.numPrograms = PresetCount();
    effect.numParams = ParamCount();
    effect.numInputs = InputCount();
    effect.numOutputs = OutputCount();
    effect.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (LegalIO(1, -1)) effect.flags |= effFlagsMonoLegacy;
    if (isInstrument) effect.flags |= effFlagsIsSynth;
    effect.initialDelay = latencySamples;
    effect.ioRatio = 1.0f;
    // FromEffect casts this void pointer straight back to IPluginVST*, so it must be stored as
    // exactly that type.
    effect.object = this;
    effect.uniqueID = uniqueId;
    effect.version = VendorVersion(version);
    effect.processReplacing = &IPluginVST::EntryProcessReplacing;
    effect.processDoubleReplacing = &IPluginVST::EntryProcessDoubleReplacing;

    inputArrangement.type = ArrangementType(InputCount());
    inputArrangement.numChannels = InputCount();
    outputArrangement.type = ArrangementType(OutputCount());
    outputArrangement.numChannels = OutputCount();

    SetInputConnections(0, InputCount(), true);
    SetOutputConnections(0, OutputCount(), true);
    SetMaxBlockFrames(1024);
}

IPluginVST::~IPluginVST() = default;

IPluginVST* IPluginVST::FromEffect(AEffect* effect) {
    return effect ? static_cast<IPluginVST*>(effect->object) : nullptr;
}

VstIntPtr IPluginVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    return vstHost.CallHost(opcode, index, value, ptr, opt);
}

// Takes the size from the editor, not from the arguments, and refreshes the rectangle first so
// that whatever the base body sets off already sees it.
void IPluginVST::EditorSizeChanged(int width, int height) {
    if (!editor) return;
    editorRect = {0, 0, static_cast<VstInt16>(editor->Height()),
                  static_cast<VstInt16>(editor->Width())};
    IPluginBase::EditorSizeChanged(width, height);
}

void IPluginVST::AttachEditor(IGraphics* graphics) {
    IPluginBase::AttachEditor(graphics);
    // Without graphics the editor flag stays clear, so the host is not told of an editor.
    if (!graphics) return;
    effect.flags |= effFlagsHasEditor;
    editorRect = {0, 0, static_cast<VstInt16>(graphics->Height()),
                  static_cast<VstInt16>(graphics->Width())};
}

void IPluginVST::SetLatencySamples(int samples) {
    IPluginBase::SetLatencySamples(samples);
    effect.initialDelay = samples;
}
