// A program slot starts free, named "empty", with no values.
#include "IPresetSlot.h"

#include "FixedText.h"

IPresetSlot::IPresetSlot() {
    CopyFixedText(name, kPresetNameSize, "empty");
}
