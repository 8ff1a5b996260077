// Our declarations of the VST 3 basic types, result codes, calling convention and interface ids.
#pragma once

#include <cstdint>
#include <cstring>

// Interface methods and exported functions: callee-popped stdcall on 32-bit Windows, the
// platform's one convention elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define VST3_API __stdcall
#else
#define VST3_API
#endif

namespace vst3 {

using TBool = uint8_t;
using tresult = int32_t;
using char16 = char16_t; // UTF-16 on every platform: wchar_t is 32-bit on Linux
using TUID = char[16];
using FIDString = const char*; // also carries a TUID's 16 raw bytes
using String128 = char16[128];
using ParamID = uint32_t;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64_t;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using CtrlNumber = int16_t;

constexpr int kString128Units = 128;
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// On Windows the codes are COM's HRESULTs.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;

// An interface or class id as the 16 bytes hosts store and compare.
struct Uid {
    char bytes[16];

    bool Matches(const char* other) const {
        return other != nullptr && std::memcmp(bytes, other, sizeof bytes) == 0;
    }
};

// The bytes of an id written as four 32-bit numbers: each big-endian, except that Windows lays
// out the first eight bytes as a COM GUID does (l1, then both halves of l2, little-endian).
constexpr Uid MakeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    Uid uid = {};
    const uint32_t words[4] = {l1, l2, l3, l4};
    for (int i = 0; i < 16; ++i)
        uid.bytes[i] = static_cast<char>((words[i / 4] >> (24 - 8 * (i % 4))) & 0xFF);
#if defined(_WIN32)
    const char order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    const Uid big = uid;
    for (int i = 0; i < 8; ++i)
        uid.bytes[i] = big.bytes[static_cast<int>(order[i])];
#endif
    return uid;
}

} // namespace vst3
