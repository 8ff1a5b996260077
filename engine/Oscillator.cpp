// The crossfading step of the oscillator, the rare path kept out of the per-sample inline code.
#include "Oscillator.h"

double Oscillator::CrossfadeStep(double dt) {
    StepCrossfadeAmount(dt);
    const double current = Evaluate(waveform);
    return current * crossfadeAmount + Evaluate(previousWaveform) * (1.0 - crossfadeAmount);
}
