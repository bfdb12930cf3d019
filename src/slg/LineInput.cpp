#include "slg/LineInput.h"

#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"

namespace MyReadWrite {

namespace {

// The line from the stream's position and moves past its line end.
std::string_view NextLine(ByteReader& stream) {
    const std::string_view bytes = stream.Bytes();
    const size_t start = stream.Position();
    if (start >= bytes.size()) return {};
    const char* base = bytes.data() + start;
    const size_t left = bytes.size() - start;
    // Lines are short: one pass over their bytes costs less than library searches.
    size_t end = 0;
    while (end < left && base[end] != '\n' && base[end] != '\r')
        ++end;
    size_t next = end;
    if (next < left) {
        // CR LF is one line end; a lone CR or LF is one too.
        next += (base[next] == '\r' && next + 1 < left && base[next + 1] == '\n') ? 2 : 1;
    }
    stream.SetPosition(start + next);
    return std::string_view(base, end);
}

}  // namespace

std::string_view MyReadLine(ByteReader& stream) {
    ++MyGlobal::gReadLine;
    // The identification line before line 1 is read without counting it.
    Message::gReadPosition.line = int64_t(MyGlobal::gReadLine) + 1;
    return NextLine(stream);
}

void SkipLine(ByteReader& stream) {
    NextLine(stream);
}

void SplitFields(std::string_view line, std::vector<std::string>& fields) {
    // Strings are reused from line to line, so a long document allocates little.
    size_t count = 0;
    bool anyText = false;
    size_t start = 0;
    for (;;) {
        size_t tab = start;
        while (tab < line.size() && line[tab] != '\t')
            ++tab;
        std::string_view field = line.substr(start, tab - start);
        if (!field.empty() && field.front() == ';') break;
        field = Utility::TrimBlanks(field);
        anyText = anyText || !field.empty();
        if (count < fields.size())
            fields[count].assign(field);
        else
            fields.emplace_back(field);
        ++count;
        if (tab == line.size()) break;
        start = tab + 1;
    }
    fields.resize(anyText ? count : 0);
}

void ReadData(ByteReader& stream, std::vector<std::string>& fields) {
    SplitFields(MyReadLine(stream), fields);
}

}  // namespace MyReadWrite
