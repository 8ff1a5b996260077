// What a host sees of a fresh instance: exports, AEffect fields, identity texts, capabilities.
#include "ParamId.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Asks instances for their fixed answers: exported entry points, AEffect fields, constant opcodes,
// names, capabilities, vendor queries and the editor rectangle. No test here sends effOpen, so
// everything checked has to hold from creation on. Most tests keep a table of opcode or text
// against expected answer and loop over it, naming the failing entry in the message. FourCharCode
// packs four characters with the first in the top byte, so "KvQr" becomes 0x4B765172, the form in
// which AEffect stores its identifier.
VstInt32 FourCharCode(const char* code) {
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}
} // namespace

TEST(Identity, BothExportsCreateInstances) {
    ASSERT_TRUE(SharedModule().Loaded()) << SharedModule().Error();
    using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
    for (const char* name : {"VSTPluginMain", "main"}) {
        // Both names are cast to the same signature, so either one must accept the host callback
        // and return an AEffect.
        auto entry = reinterpret_cast<EntryPoint>(SharedModule().Symbol(name));
        ASSERT_NE(entry, nullptr) << "the module exports " << name;
        // The callback is passed in without a TestHost object behind it, so creation has to work
        // with nothing but the function.
        AEffect* effect = entry(&TestHost::Callback);
        ASSERT_NE(effect, nullptr) << name << " creates an instance";
        EXPECT_EQ(effect->magic, kEffectMagic) << name << " returns an AEffect";
        // No TestHost owns this instance, so it is closed by hand. effClose ends its life, and
        // effect must not be used afterwards.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

TEST(Identity, AEffectFieldsOfAFreshInstance) {
    TestHost host;
    AEffect* effect = host.Create();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numPrograms, 128) << "128 programs";
    EXPECT_EQ(effect->numParams, 38) << "38 parameters";
    EXPECT_EQ(effect->numInputs, 0) << "no audio inputs";
    EXPECT_EQ(effect->numOutputs, 2) << "two outputs";
    // 0x1 editor + 0x10 replacing + 0x100 synth + 0x1000 double replacing. The comparison is
    // exact, so the program-chunk flag, 0x20, must stay clear even though the chunk opcodes are
    // answered.
    EXPECT_EQ(effect->flags, 0x1111) << "replacing, double, synth, editor";
    EXPECT_EQ(effect->uniqueID, FourCharCode("KvQr")) << "unique identifier KvQr";
    EXPECT_EQ(effect->version, 10000) << "vendor version 1.0.0";
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    // The product string and vendor version are asked for on effOpen, not here.
    EXPECT_TRUE(host.Calls().empty()) << "creation makes no host call";
}

TEST(Identity, ConstantAnswers) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    struct Case {
        VstInt32 opcode;
        VstIntPtr expected;
    } cases[] = {
        {effGetPlugCategory, kPlugCategSynth},
        {effGetVstVersion, 2400},
        {effGetVendorVersion, 10000},
        {effIdentify, 0x4E764566},
        {effGetTailSize, 0},
        {effCanBeAutomated, kOsc1Coarse},
        {effProcessVarIo, 0},
        {effEditIdle, 0},
        {effIdle, 0},
        {effSetBypass, 0},
        {effGetParameterProperties, 0},
        {effBeginSetProgram, 0},
        {effEndSetProgram, 0},
        {effStartProcess, 0},
        {effStopProcess, 0},
        {effSetProcessPrecision, 0},
        {effGetNumMidiInputChannels, 0},
        {80, 0},
        {200, 0},
        {-1, 0},
    };
    // Index, value and pointer keep their defaults. The bare numbers 80, 200 and -1 stand for
    // opcodes without a name here, which must answer 0.
    for (const Case& c : cases)
        EXPECT_EQ(host.Dispatch(c.opcode), c.expected) << "opcode " << c.opcode;
}

TEST(Identity, NameTextsFitTheirBuffers) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    struct Case {
        VstInt32 opcode;
        size_t promised;
        const char* expected;
    } cases[] = {
        {effGetEffectName, 32, "Kolvane"},
        {effGetVendorString, 64, "Dervani"},
        {effGetProductString, 64, ""},
    };
    // The answer 1 means that the buffer was accepted, not that there is text: the product string
    // is empty and still gives 1.
    for (const Case& c : cases) {
        GuardedText text(c.promised);
        EXPECT_EQ(host.Dispatch(c.opcode, 0, 0, text.Data()), 1) << "opcode " << c.opcode;
        EXPECT_EQ(text.Text(), c.expected) << "opcode " << c.opcode;
        EXPECT_TRUE(text.CanaryIntact()) << "opcode " << c.opcode << " stays in its buffer";
        EXPECT_EQ(host.Dispatch(c.opcode, 0, 0, nullptr), 0) << "null buffer refused";
    }
}

TEST(Identity, CapabilityTable) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    // The explicit VstIntPtr conversion keeps the braces valid where that type has 32 bits, since
    // 0xBEEF0000 does not fit a signed 32-bit integer and would be a narrowing error.
    struct Case {
        const char* text;
        VstIntPtr expected;
    } cases[] = {
        {"receiveVstTimeInfo", 1},
        {"sendVstEvents", 1},
        {"sendVstMidiEvent", 1},
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"hasCockosExtensions", VstIntPtr(0xBEEF0000)},
        {"hasCockosViewAsConfig", VstIntPtr(0xBEEF0000)},
        {"ReceiveVstMidiEvent", 0},
        {"bypass", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        // A writable copy for the pointer argument; 64 bytes are ample for the longest entry. The
        // lookup is case-sensitive: "receiveVstMidiEvent" gives 1, "ReceiveVstMidiEvent" 0.
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, text), c.expected) << "canDo '" << c.text << "'";
    }
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, nullptr), 0) << "no text, no answer";
}

TEST(Identity, VendorSpecificQueries) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    GuardedText display(32);
    // The index selects the query, the value argument names the parameter and the last argument is
    // the normalised value to format, so a host can get a text without changing the parameter.
    EXPECT_EQ(
        host.Dispatch(effVendorSpecific, effGetParamDisplay, kFilterCutoff, display.Data(), 1.0f),
        0xBEEF);
    EXPECT_EQ(display.Text(), "8000.00") << "display of cutoff at normalised 1";
    EXPECT_TRUE(display.CanaryIntact());
    GuardedText untouched(32);
    // Starts empty so that "nothing written" can be told from a text; 99 lies beyond the 38
    // parameters.
    untouched.Data()[0] = '\0';
    EXPECT_EQ(host.Dispatch(effVendorSpecific, effGetParamDisplay, 99, untouched.Data(), 0.5f),
              0xBEEF)
        << "an invalid parameter still answers 0xBEEF";
    EXPECT_EQ(untouched.Text(), "") << "and writes nothing";
    EXPECT_EQ(host.Dispatch(effVendorSpecific, effGetParamDisplay, kFilterCutoff, nullptr, 0.5f),
              0);
    // Here the answer itself is the information: 0xBEEF for a parameter with integer steps, 0 for
    // a continuous one. An invalid index also gives 0, unlike the display query above.
    EXPECT_EQ(host.Dispatch(effVendorSpecific, effGetParamName, kOsc1Waveform), 0xBEEF)
        << "enum: integer steps";
    EXPECT_EQ(host.Dispatch(effVendorSpecific, effGetParamName, kFilterCutoff), 0)
        << "cutoff is continuous";
    EXPECT_EQ(host.Dispatch(effVendorSpecific, effGetParamName, kParamCount), 0) << "invalid index";
    EXPECT_EQ(host.Dispatch(effVendorSpecific, 3, 0), 0) << "other index";
}

TEST(Identity, EditorRectangleFromCreationOn) {
    TestHost host;
    ASSERT_NE(host.Create(), nullptr);
    ERect* rect = nullptr;
    // The plug-in hands out the address of its own rectangle, which the test only reads. It is
    // available before any editor has been opened.
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 448);
    EXPECT_EQ(rect->right, 896);
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, nullptr), 0) << "no place for the pointer";
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent window, no editor";
}
