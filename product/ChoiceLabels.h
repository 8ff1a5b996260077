// Names of the choice values of the enumerated parameters, for faces that can label them.
#pragma once

struct ChoiceLabel {
    int param;
    int value;
    const char* text;
};

// Every labelled value, grouped by parameter, values in ascending order. The VST face shows these
// parameters as numbers; the LV2 face names them. The filter switch is named by its display
// texts, which every face shows.
const ChoiceLabel* ChoiceLabels(int* count);
