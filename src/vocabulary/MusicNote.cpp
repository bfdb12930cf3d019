#include "vocabulary/MusicNote.h"

#include <cmath>

#include "model/Utility.h"

namespace MusicNote {

int32_t pCenterC = 0;

namespace {

constexpr const char* kPitchClass[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "Bb", "B"};

uint8_t LetterValue(char c) {
    switch (c) {
        case 'C':
        case 'c':
            return 0;
        case 'D':
        case 'd':
            return 2;
        case 'E':
        case 'e':
            return 4;
        case 'F':
        case 'f':
            return 5;
        case 'G':
        case 'g':
            return 7;
        case 'A':
        case 'a':
            return 9;
        case 'B':
        case 'b':
            return 11;
        default:
            return 0;
    }
}

// The low 8 bits of the whole part of value, as two's complement would keep them; a plain
// cast of a negative or huge double to an unsigned type is undefined, so work modulo 256.
uint8_t LowByte(double value) {
    double r = std::fmod(std::trunc(value), 256.0);  // exact; NaN for NaN and infinities
    if (std::isnan(r)) return 0;
    if (r < 0) r += 256.0;
    return static_cast<uint8_t>(r);
}

}  // namespace

std::string GetNoteName(uint8_t note) {
    int32_t octave = note / 12 + pCenterC - 2;
    std::string name = kPitchClass[note % 12];
    Utility::AppendInt(name, octave);
    return name;
}

std::string_view NoteName(uint8_t note) {
    thread_local int32_t madeFor = 0;
    thread_local bool made = false;
    thread_local std::string names[256];
    if (!made || madeFor != pCenterC) {
        for (int n = 0; n < 256; ++n)
            names[n] = GetNoteName(static_cast<uint8_t>(n));
        madeFor = pCenterC;
        made = true;
    }
    return names[note];
}

uint8_t GetNoteNumber(std::string_view name) {
    // Letter and accidental share one byte, so a flat on C wraps to 255.
    uint8_t key = name.empty() ? 0 : LetterValue(name[0]);
    size_t octaveStart = 1;
    if (name.size() >= 2) {
        char sign = name[1];
        // The reader upper-cases whole fields, so "B" after the letter is a flat as well.
        if (sign == '#') {
            ++key;
            octaveStart = 2;
        } else if (sign == 'b' || sign == 'B') {
            --key;
            octaveStart = 2;
        }
    }
    double octave = Utility::ReadNumber(name.size() > octaveStart ? name.substr(octaveStart) : "");
    double number = key + (octave + 2 - pCenterC) * 12;
    return LowByte(number);
}

}  // namespace MusicNote
