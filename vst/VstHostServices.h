// The host services of a VST 2.4 host: each one audioMaster call through the host's callback.
#pragma once

#include "IHostServices.h"
#include "VstAbi.h"

class VstHostServices final : public IHostServices {
public:
    VstHostServices(audioMasterCallback host, AEffect* plugin) : callback(host), effect(plugin) {}

    // One host call; 0 without a callback. Any thread, with or without stateLock.
    VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    void BeginEdit(int index) override;
    void Automate(int index, double normalized) override;
    void EndEdit(int index) override;
    void WantMidi() override;
    void RefreshDisplay() override;
    bool IsOfflineRendering() override;
    int SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int* numerator, int* denominator) override;
    void GetTimeInfo(TimeInfo* info) override;
    bool SendMidi(const MidiMessage* message) override;
    bool SendSysEx(const SysExMessage* message) override;

private:
    // One event to the host's audioMasterProcessEvents; true when it took it.
    bool SendEvent(VstEvent* event);

    audioMasterCallback callback;
    AEffect* effect;
};
