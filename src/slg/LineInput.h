// Reading an SLG document line by line: lines end in LF, CRLF or CR; fields are split at tabs,
// comment fields dropped and blanks trimmed. The document stays bytes throughout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ByteReader;
class Song;

namespace MyReadWrite {

// The next line without its line end; counts it in the song's gReadLine.
std::string_view MyReadLine(ByteReader& stream, Song& song);

// Passes over a line without counting it (the identification line).
void SkipLine(ByteReader& stream);

// The line of bytes that starts at pos, without its line end; pos moves past the line end.
std::string_view LineAt(std::string_view bytes, size_t& pos);

// The line ends (LF, CR LF or a lone CR) in bytes[from, to), where to is a line's start.
size_t CountLineEnds(std::string_view bytes, size_t from, size_t to);

// The fields of a line: split at every tab; a field that begins with ";" drops itself and every
// field after it; the rest are trimmed of blanks. A line that holds nothing but blanks (or only
// a comment) gives no fields. Fields beyond the sixteenth, which no line uses, are not kept.
void SplitFields(std::string_view line, std::vector<std::string>& fields);

// Reads one line and replaces fields with its fields.
void ReadData(ByteReader& stream, std::vector<std::string>& fields, Song& song);

}  // namespace MyReadWrite
