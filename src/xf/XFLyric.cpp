// The sung text of a karaoke lyric: layout marks become blanks, a yen sign before a mark makes
// it literal.
//
// The lyric's bytes carry no encoding. They are read as UTF-8 when they are strictly valid UTF-8
// and hold at least one multi-byte character (the yen sign is then C2 A5); otherwise as
// Shift_JIS, where byte 5C is the yen sign and a lead byte followed by a trail byte is one
// double-byte character whose trail byte is never taken for a mark (83 5E is a katakana, not
// "^"). So a pure-ASCII lyric is Shift_JIS, and 5C 5E gives "^".
#include <string>

#include "model/Events.h"
#include "model/Utility.h"

namespace {

bool IsMark(char c) {
    return c == '^' || c == '/' || c == '%' || c == '<' || c == '>';
}

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// Strictly valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) with at least
// one multi-byte character.
bool IsUtf8Text(const std::string& s) {
    bool multiByte = false;
    size_t i = 0;
    const size_t n = s.size();
    auto at = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The allowed range of the second byte, and the number of bytes, by the first byte.
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (InRange(c, 0xC2, 0xDF)) {
            length = 2;
        } else if (InRange(c, 0xE0, 0xEF)) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (InRange(c, 0xF0, 0xF4)) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (i + length > n || !InRange(at(i + 1), low, high)) return false;
        for (size_t k = 2; k < length; ++k)
            if (!InRange(at(i + k), 0x80, 0xBF)) return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

bool IsShiftJisLead(unsigned char c) {
    return InRange(c, 0x81, 0x9F) || InRange(c, 0xE0, 0xFC);
}

bool IsShiftJisTrail(unsigned char c) {
    return InRange(c, 0x40, 0x7E) || InRange(c, 0x80, 0xFC);
}

}  // namespace

bool EventMetaLyric::XFExportLyric(std::string& text) const {
    const bool utf8 = IsUtf8Text(Data);
    const size_t n = Data.size();
    auto at = [this](size_t k) { return static_cast<unsigned char>(Data[k]); };
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        // The yen sign, scanned left to right: before a mark it stands for the mark itself, before
        // anything else it stays as it is.
        size_t yen = 0;
        if (utf8 && at(i) == 0xC2 && i + 1 < n && at(i + 1) == 0xA5)
            yen = 2;
        else if (!utf8 && at(i) == 0x5C)
            yen = 1;
        if (yen > 0) {
            if (i + yen < n && IsMark(Data[i + yen])) {
                out.push_back(Data[i + yen]);
                i += yen + 1;
            } else {
                out.append(Data, i, yen);
                i += yen;
            }
            continue;
        }
        // A Shift_JIS double-byte character is stepped over whole; in UTF-8 every byte of a
        // multi-byte character is above 7F and is never a mark.
        if (!utf8 && IsShiftJisLead(at(i)) && i + 1 < n && IsShiftJisTrail(at(i + 1))) {
            out.append(Data, i, 2);
            i += 2;
            continue;
        }
        out.push_back(IsMark(Data[i]) ? ' ' : Data[i]);
        ++i;
    }
    text = std::string(Utility::TrimBlanks(out));
    return !text.empty();
}
