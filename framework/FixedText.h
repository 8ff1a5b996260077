// Copies texts into the fixed-size, terminated text arrays of framework objects.
#pragma once

// Copies source into dest (size bytes, always terminated). A text that does not fit is cut
// before the first UTF-8 sequence that would not fit whole, so no character is split.
// A null source gives an empty text; a null dest or a size below 1 does nothing.
void CopyFixedText(char* dest, int size, const char* source);

// The same for a text of at most length bytes that need not be terminated (a zero byte among
// them ends the text), such as a name read from a chunk.
void CopyFixedText(char* dest, int size, const char* source, int length);
