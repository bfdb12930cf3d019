// Note names ("C3", "F#4", "Bb2") and which octave middle C is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace MusicNote {

// 0: middle C is C3; 1: middle C is C4.
extern int32_t pCenterC;

std::string GetNoteName(uint8_t note);
// The same without building a string: the name stays valid until pCenterC changes (names are
// made once per centre-C value and thread).
std::string_view NoteName(uint8_t note);
uint8_t GetNoteNumber(std::string_view name);
// The note a name stands for, before any cut to 8 bits (so it may lie outside 0-127); false when
// the text names no note: a letter A-G, an optional "#" or flat ("b", "B"), then an octave of
// digits with an optional "-", and nothing else.
bool ParseNoteName(std::string_view name, int32_t& number);

}  // namespace MusicNote
