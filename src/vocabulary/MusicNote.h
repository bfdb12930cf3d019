// Note names ("C3", "F#4", "Bb2") and which octave middle C is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace MusicNote {

// centerC (the SLG setting pCenterC): 0 when middle C is C3, 1 when it is C4.

std::string GetNoteName(uint8_t note, int32_t centerC);

// A note's name held in place, without building a string (the writer's hot path).
class NoteText {
public:
    NoteText(uint8_t note, int32_t centerC);
    operator std::string_view() const { return {text_, size_}; }

private:
    char text_[16];
    size_t size_;
};
inline NoteText NoteName(uint8_t note, int32_t centerC) {
    return NoteText(note, centerC);
}

uint8_t GetNoteNumber(std::string_view name, int32_t centerC);
// The note a name stands for, before any cut to 8 bits (so it may lie outside 0-127); false when
// the text names no note: a letter A-G, an optional "#" or flat ("b", "B"), then an octave of
// digits with an optional "-", and nothing else.
bool ParseNoteName(std::string_view name, int32_t centerC, int32_t& number);

}  // namespace MusicNote
