// The sung text of a karaoke lyric: layout marks become blanks, a yen sign before a mark makes
// it literal.
#include <string>

#include "model/Events.h"
#include "model/Utility.h"

namespace {

bool IsMark(char c) {
    return c == '^' || c == '/' || c == '%' || c == '<' || c == '>';
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (n == 9) return false;
        for (size_t k = 1; k <= n; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

bool IsShiftJisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

bool EventMetaLyric::XFExportLyric(std::string& text) const {
    // Shift_JIS trail bytes can look like "^" or a yen sign, so they are stepped over whole;
    // in UTF-8 every byte of a multi-byte character is above 7F and never looks like a mark.
    const bool utf8 = IsValidUtf8(Data);
    std::string out;
    out.reserve(Data.size());
    for (size_t i = 0; i < Data.size(); ++i) {
        const char c = Data[i];
        const unsigned char u = static_cast<unsigned char>(c);
        const bool sjisYen = !utf8 && c == '\\';
        const bool utf8Yen = utf8 && u == 0xC2 && i + 1 < Data.size() &&
                             static_cast<unsigned char>(Data[i + 1]) == 0xA5;
        if (sjisYen || utf8Yen) {
            size_t next = i + (utf8Yen ? 2 : 1);
            if (next < Data.size() && IsMark(Data[next])) {
                out.push_back(Data[next]);
                i = next;
                continue;
            }
        }
        if (!utf8 && IsShiftJisLead(u) && i + 1 < Data.size()) {
            out.push_back(c);
            out.push_back(Data[++i]);
            continue;
        }
        out.push_back(IsMark(c) ? ' ' : c);
    }
    text = std::string(Utility::TrimBlanks(out));
    return !text.empty();
}
