// Helpers shared by the SLG line texts and the SLG writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Song;

namespace SlgText {

// The key name of sf sharps (flats when negative) in major (mi 0) or minor; empty beyond 7.
std::string KeyName(int8_t sf, uint8_t mi);
// The sf and mi of one of the 30 key names (letter case ignored).
bool KeyFromName(std::string_view name, int8_t& sf, uint8_t& mi);

// A comment field never holds a tab or a line end: each becomes one blank.
std::string CommentText(std::string_view text);

// The comment naming the maker or universal message of system-exclusive or
// sequencer-specific data, without its separator and ";"; false when there is none. Yamaha data
// names its notes with centerC.
bool SysExCommentName(const std::string& data, std::string& name, int32_t centerC);

// A whole number read from a field of a line, kept within [lo, hi] (the range its bytes can
// hold): outside it the nearest value inside is used, with a caution that names the field,
// what it held and what is used instead. The sink adds where in the document.
int32_t NumberInRange(const Song& song, std::string_view field, std::string_view text, int32_t lo,
                      int32_t hi);
// The caution alone, for a value checked another way; used is the text of the value used.
void OutOfRange(const Song& song, std::string_view field, std::string_view text,
                std::string_view used);

}  // namespace SlgText
