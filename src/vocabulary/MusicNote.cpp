#include "vocabulary/MusicNote.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "model/Utility.h"

namespace MusicNote {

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

std::string GetNoteName(uint8_t note, int32_t centerC) {
    int32_t octave = note / 12 + centerC - 2;
    std::string name = kPitchClass[note % 12];
    Utility::AppendInt(name, octave);
    return name;
}

namespace {

// Every name for both places of middle C, made by the compiler: no table to fill at start-up.
struct NameTable {
    char text[2][256][6];  // up to five characters ("C#-1", "G19"), then the length
};

constexpr NameTable kNames = [] {
    NameTable t{};
    const char* pitch[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    for (int center = 0; center < 2; ++center) {
        for (int note = 0; note < 256; ++note) {
            char* p = t.text[center][note];
            int n = 0;
            for (const char* c = pitch[note % 12]; *c; ++c)
                p[n++] = *c;
            int octave = note / 12 + center - 2;
            if (octave < 0) p[n++] = '-', octave = -octave;
            if (octave >= 10) p[n++] = static_cast<char>('0' + octave / 10);
            p[n++] = static_cast<char>('0' + octave % 10);
            p[5] = static_cast<char>(n);
        }
    }
    return t;
}();

}  // namespace

NoteText::NoteText(uint8_t note, int32_t centerC) {
    if (centerC == 0 || centerC == 1) {
        const char* p = kNames.text[centerC][note];
        size_ = static_cast<size_t>(p[5]);
        std::copy(p, p + size_, text_);
        return;
    }
    // Any other place of middle C (not one the settings offer): made here.
    const std::string name = GetNoteName(note, centerC);
    size_ = std::min(name.size(), sizeof text_);
    std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(size_), text_);
}

uint8_t GetNoteNumber(std::string_view name, int32_t centerC) {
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
    double number = key + (octave + 2 - centerC) * 12;
    return LowByte(number);
}

bool ParseNoteName(std::string_view name, int32_t centerC, int32_t& number) {
    if (name.empty()) return false;
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return false;
    int32_t key = LetterValue(letter);
    size_t i = 1;
    if (i < name.size() && name[i] == '#') {
        ++key;
        ++i;
    } else if (i < name.size() && (name[i] == 'b' || name[i] == 'B')) {
        --key;
        ++i;
    }
    const bool negative = i < name.size() && name[i] == '-';
    if (negative) ++i;
    if (i == name.size() || name.size() - i > 4) return false;
    int32_t octave = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    const int64_t n = key + (int64_t(octave) + 2 - centerC) * 12;
    number = static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    return true;
}

}  // namespace MusicNote
