// Small text and number helpers shared by every part of the core.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ByteReader;
class ByteWriter;
class Song;

namespace Utility {

// Right-aligns text with the first character of pad to width bytes; never cuts.
std::string FormatString(std::string_view text, std::string_view pad, int width);
void AppendFormatted(std::string& out, std::string_view text, char pad, int width);

// Reads a decimal number: leading blanks ignored, stops at the first character that cannot
// continue the number (sign, digits, one decimal point, an exponent followed by digits);
// text without a leading number reads as 0.
double ReadNumber(std::string_view text);

// Truncates toward zero into int32; NaN gives 0 and values beyond the range saturate.
int32_t ToInt32(double value);

// ReadNumber then ToInt32: the "number read as a whole number" of every value field.
inline int32_t ReadInt(std::string_view text) {
    return ToInt32(ReadNumber(text));
}

// Decimal text of a 32-bit value.
void AppendInt(std::string& out, int64_t value);
std::string IntText(int64_t value);

// Variable-length quantities of the SMF. The largest an SMF holds is four groups of seven bits;
// the writers keep delta times within it. A longer value (the length of a longer event) is
// written whole, with a caution to the song.
constexpr int64_t kLargestVariableLength = 0x0FFFFFFF;
int32_t ReadVariableLength(ByteReader& stream);
void SaveVariableLength(ByteWriter& stream, int32_t value, const Song& song);

// Splits at every occurrence of sep (an empty text gives one empty field).
std::vector<std::string> Split(std::string_view text, char sep);

// Removes blanks at both ends.
std::string_view TrimBlanks(std::string_view text);

// Compares with a keyword, ignoring the case of ASCII letters.
bool EqualsKeyword(std::string_view text, std::string_view keyword);
std::string UpperAscii(std::string_view text);

}  // namespace Utility

namespace Hex {

// Upper-case hexadecimal with one "0" put in front when the number of digits is odd.
std::string Hex0(uint32_t value);
void AppendHexByte(std::string& out, uint8_t value);

// Consecutive pairs of hexadecimal digits to bytes; a last single digit is ignored.
std::string HexToStr(std::string_view text);

// Reads the leading hexadecimal digits of text as a number; none reads as 0.
uint32_t ReadHex(std::string_view text);

}  // namespace Hex

namespace Files {

// Cuts the text after the last "." and appends extension; a name without "." is replaced whole.
std::string ChangeExtension(std::string_view name, std::string_view extension);

}  // namespace Files
