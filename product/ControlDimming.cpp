// Control dimming: which editor controls are greyed out for the current settings.
#include "Kolvane.h"

void Kolvane::UpdateControlDimming() {
    if (!editorView) return;
}
