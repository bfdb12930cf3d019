/*
 * Provides the core's small helpers: padding text, reading decimal and hexadecimal text as
 * numbers, writing integers as text, the variable-length quantities of SMF files, splitting and
 * comparing text, and changing a file name's extension. The functions share no state; each works
 * only on its arguments and returns or appends its result. ReadNumber and ToInt32 are chained by
 * ReadInt in the header. The variable-length pair works through ByteReader and ByteWriter, and
 * saving tells the song with a caution when a value needs more than four groups.
 */
#include "Utility.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/Song.h"
#include "platform/ByteStream.h"

namespace Utility {

std::string FormatString(std::string_view text, std::string_view pad, int width) {
    std::string out;
    // An empty pad falls back to a blank.
    AppendFormatted(out, text, pad.empty() ? ' ' : pad.front(), width);
    return out;
}

void AppendFormatted(std::string& out, std::string_view text, char pad, int width) {
    // Nothing is added when width is at most the text's length, or negative; for example "7" at
    // width 3 with pad '0' gives "007".
    if (width > static_cast<int>(text.size())) out.append(width - text.size(), pad);
    out.append(text);
}

double ReadNumber(std::string_view text) {
    size_t i = 0;
    // Only spaces count as blanks; a tab stops the skip, and the number then reads as 0.
    while (i < text.size() && text[i] == ' ')
        ++i;
    size_t start = i;
    {
        // A plain whole number (the common case) in one pass.
        size_t d = i;
        const bool negative = d < text.size() && text[d] == '-';
        if (d < text.size() && (text[d] == '+' || text[d] == '-')) ++d;
        const size_t first = d;
        int64_t value = 0;
        // At most 18 digits are taken, so value stays within int64; a 19th digit makes ends false
        // and hands the text to the general path below.
        while (d < text.size() && d - first < 18 && text[d] >= '0' && text[d] <= '9')
            value = value * 10 + (text[d++] - '0');
        // The number ends at the end of the text or at a character that can't continue it; an 'e'
        // that is the last character doesn't continue it, so "12e" reads as 12 here.
        const bool ends =
            d == text.size() || (text[d] != '.' && !(text[d] >= '0' && text[d] <= '9') &&
                                 !((text[d] == 'e' || text[d] == 'E') && d + 1 < text.size()));
        if (d > first && ends) return double(negative ? -value : value);
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // A text with no digit before or after the point, such as "-" or ".", reads as 0.
    if (digits == 0) return 0;
    const bool exponent =
        i < text.size() && (text[i] == 'e' || text[i] == 'E') && i + 1 < text.size();
    if (!exponent && digits <= 18) {
        // A plain whole number (the common case) needs no conversion library.
        size_t d = start;
        const bool negative = text[d] == '-';
        if (text[d] == '+' || text[d] == '-') ++d;
        if (d < text.size() && text[d] != '.') {
            int64_t value = 0;
            while (d < text.size() && text[d] >= '0' && text[d] <= '9')
                value = value * 10 + (text[d++] - '0');
            // d == i only when the scanned text is a sign and whole digits, with no point.
            if (d == i) return double(negative ? -value : value);
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows the optional sign, so "1e+" leaves i
        // before the 'e' and strtod gets "1".
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            i = j;
        }
    }
    // The copy gives strtod a terminated text holding only the scanned number, for example
    // "2.5e3", which gives 2500.
    std::string number(text.substr(start, i - start));
    return std::strtod(number.c_str(), nullptr);
}

int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    // The cast truncates toward zero, so -2.7 gives -2.
    return static_cast<int32_t>(value);
}

void AppendInt(std::string& out, int64_t value) {
    // 24 bytes hold the 20 characters of the longest int64 text, "-9223372036854775808".
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

std::string IntText(int64_t value) {
    std::string s;
    AppendInt(s, value);
    return s;
}

int32_t ReadVariableLength(ByteReader& stream) {
    uint32_t value = 0;
    for (;;) {
        uint8_t b = stream.ReadUInt8();
        // Each byte adds its low seven bits; a set high bit means another byte follows, so 0x81
        // 0x00 reads as 128. A read past the end gives 0, which ends the loop.
        value = (value << 7) | (b & 0x7F);
        if (b < 0x80) break;
    }
    return static_cast<int32_t>(value);
}

void SaveVariableLength(ByteWriter& stream, int32_t value, const Song& song) {
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t groups[5];
    // Five groups of seven bits cover all 32 bits of v.
    int n = 0;
    // The lowest group comes first and is the only one without the continuation bit; 128 gives
    // groups 0x00 and 0x81.
    groups[n++] = v & 0x7F;
    v >>= 7;
    while (v != 0) {
        groups[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    // Only the length of an event's data gets here past four groups (the writers keep delta
    // times within them): it is written whole, so nothing is lost, and the caution tells that
    // other programs may not take it.
    if (n > 4)
        song.Caution(Tr("イベントのデータが長すぎます。"),
                     Tr("SMFに書ける長さは0FFFFFFFバイトまでです。長さを5バイトで書き出します。"
                        "このファイルを読めないプログラムがあります。"));
    // The groups are written highest first, so 128 is written as 0x81 0x00.
    while (n > 0)
        stream.WriteUInt8(groups[--n]);
}

std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = text.find(sep, start);
        if (p == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, p - start));
        // A trailing separator leaves a final empty field, and "a,,b" gives "a", "", "b".
        start = p + 1;
    }
}

std::string_view TrimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.substr(b, e - b);
}

static char UpperChar(char c) {
    // Only ASCII letters change; other bytes, including those of multibyte characters, stay as
    // they are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EqualsKeyword(std::string_view text, std::string_view keyword) {
    if (text.size() != keyword.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (UpperChar(text[i]) != UpperChar(keyword[i])) return false;
    return true;
}

std::string UpperAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        c = UpperChar(c);
    return s;
}

}  // namespace Utility

namespace Hex {

static const char kDigits[] = "0123456789ABCDEF";

std::string Hex0(uint32_t value) {
    char buf[9];
    int n = 0;
    do {
        // The do-while gives one digit for 0, which is then padded to "00"; 0x1AB gives "01AB".
        buf[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string s;
    if (n % 2 == 1) s.push_back('0');
    while (n > 0)
        s.push_back(buf[--n]);
    return s;
}

void AppendHexByte(std::string& out, uint8_t value) {
    out.push_back(kDigits[value >> 4]);
    out.push_back(kDigits[value & 0xF]);
}

static int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint32_t ReadHex(std::string_view text) {
    uint32_t v = 0;
    for (char c : text) {
        int d = DigitValue(c);
        // Reading stops at the first character that isn't a hexadecimal digit; beyond eight
        // digits, earlier ones are shifted out of v.
        if (d < 0) break;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return v;
}

std::string HexToStr(std::string_view text) {
    std::string out;
    // Each pair becomes one byte, so "41424" gives two bytes and its last digit is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<char>(ReadHex(text.substr(i, 2))));
    return out;
}

}  // namespace Hex

namespace Files {

std::string ChangeExtension(std::string_view name, std::string_view extension) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return std::string(extension);
    // The dot is kept, so "song.mid" with "txt" gives "song.txt".
    std::string out(name.substr(0, dot + 1));
    out.append(extension);
    return out;
}

}  // namespace Files
