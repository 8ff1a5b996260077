// The extension tables an instance offers its host, each defined beside the code it calls.
#pragma once

#include "ClapAbi.h"

extern const clap_plugin_audio_ports kClapAudioPorts;       // ClapPorts.cpp
extern const clap_plugin_note_ports kClapNotePorts;         // ClapPorts.cpp
extern const clap_plugin_params kClapParams;                // ClapParams.cpp
extern const clap_plugin_state kClapState;                  // ClapState.cpp
extern const clap_plugin_gui kClapGui;                      // ClapGui.cpp
extern const clap_plugin_timer_support kClapTimers;         // ClapGui.cpp
extern const clap_plugin_posix_fd_support kClapDescriptors; // ClapGui.cpp
