// Host detection on effOpen: which host calls are made and what the plug-in concludes.
#include "TestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The program-name buffer size depends on the detected host, which makes the result visible.
size_t ProgramNameBytesFor(const std::string& product, VstIntPtr version) {
    TestHost host;
    host.productString = product;
    host.vendorVersion = version;
    // The product string and version are already in place here, since effOpen is when the plug-in
    // asks for them.
    host.Create();
    host.Dispatch(effOpen);
    // 300 characters exceed both possible limits, so the length read back is set by the plug-in:
    // 255 + 1 = 256 for long-name hosts, 23 + 1 = 24 for the others.
    std::string longName(300, 'n');
    host.Dispatch(effSetProgramName, 0, 0, longName.data());
    GuardedText text(256);
    host.Dispatch(effGetProgramName, 0, 0, text.Data());
    EXPECT_TRUE(text.CanaryIntact());
    return text.Text().size() + 1;
}
} // namespace

TEST(HostDetection, AsksNameThenVersionOnceOnOpen) {
    TestHost host;
    host.productString = "Some Host";
    host.vendorVersion = 20103;
    ASSERT_NE(host.Create(), nullptr);
    host.Dispatch(effOpen);
    // The list covers everything since creation, so it also shows that Create itself asked the
    // host nothing.
    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 2u) << "product string, then vendor version";
    EXPECT_EQ(calls[0].opcode, audioMasterGetProductString);
    EXPECT_EQ(calls[1].opcode, audioMasterGetVendorVersion);
    host.ClearCalls();
    host.Dispatch(effOpen);
    EXPECT_TRUE(host.Calls().empty()) << "a second open asks nothing again";
}

TEST(HostDetection, EmptyNameIsNotAskedForAVersion) {
    TestHost host;
    // The product string is left at its default, which is empty, so the version query is skipped
    // and one call remains.
    ASSERT_NE(host.Create(), nullptr);
    host.Dispatch(effOpen);
    auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterGetProductString);
}

TEST(HostDetection, HostsWithLongProgramNamesGetThem) {
    struct Case {
        const char* product;
        size_t bytes;
    } cases[] = {
        {"REAPER", 256},          {"reaper64", 256},    {"Cubase and Live", 24},
        {"Deliverance Live", 24}, {"Unknown Host", 24}, {"", 24},
    };
    // "REAPER" and "reaper64" both match, so neither letter case nor a suffix matters. Each case
    // gets its own host, because detection runs once per instance.
    for (const Case& c : cases)
        EXPECT_EQ(ProgramNameBytesFor(c.product, 10000), c.bytes) << "host '" << c.product << "'";
}
