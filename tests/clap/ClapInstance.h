// Test helpers over ClapHost: the score played through the CLAP plug-in, and its parameter info.
#pragma once

#include "ClapHost.h"
#include "Score.h"

// The plain value a CLAP host sends for a VST host's normalised `value` of a parameter whose
// mapping is linear: what the VST face computes from it, in the same arithmetic.
double PlainFor(ClapHost& host, int param, float normalized);
clap_param_info ParamInfo(ClapHost& host, uint32_t index);

// Plays `score` through a started plug-in in process calls of `block` frames.
void RenderScore(ClapHost& host, const Score& score, uint32_t frames, uint32_t block,
                 std::vector<float>* left, std::vector<float>* right);
