#include "slg/LineInput.h"

#include <cstring>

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
    const void* lf = std::memchr(base, '\n', left);
    const void* cr = std::memchr(base, '\r', lf ? static_cast<const char*>(lf) - base : left);
    size_t end = cr   ? static_cast<const char*>(cr) - base
                 : lf ? static_cast<const char*>(lf) - base
                      : left;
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
        const size_t tab = line.find('\t', start);
        std::string_view field = line.substr(
            start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (!field.empty() && field.front() == ';') break;
        field = Utility::TrimBlanks(field);
        anyText = anyText || !field.empty();
        if (count < fields.size())
            fields[count].assign(field);
        else
            fields.emplace_back(field);
        ++count;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    fields.resize(anyText ? count : 0);
}

void ReadData(ByteReader& stream, std::vector<std::string>& fields) {
    SplitFields(MyReadLine(stream), fields);
}

}  // namespace MyReadWrite
