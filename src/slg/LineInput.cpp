#include "slg/LineInput.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>

#include "model/Song.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"

namespace MyReadWrite {

namespace {

// The line from the stream's position and moves past its line end.
// The first CR or LF in n bytes, or n. Lines are short: sixteen bytes are looked at in one step
// rather than through a library search.
size_t LineEnd(const char* p, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (i < n && p[i] != '\n' && p[i] != '\r')
        ++i;
    return i;
}

std::string_view NextLine(ByteReader& stream) {
    size_t pos = stream.Position();
    const std::string_view line = LineAt(stream.Bytes(), pos);
    stream.SetPosition(pos);
    return line;
}

}  // namespace

size_t CountLineEnds(std::string_view bytes, size_t from, size_t to) {
    const char* p = bytes.data();
    size_t count = 0;
    size_t i = from;
#ifdef __SSE2__
    // A CR LF counts once: every LF and every CR, less the CRs that an LF follows. The byte after
    // each block is looked at too, so blocks stop one short of the end. A byte counts at most 1 a
    // block: the counts add up in byte lanes (a match compares as -1) and are gathered every 255
    // blocks, before a lane could overflow.
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
    while (i + 17 <= to) {
        __m128i lanes = zero;
        for (int blocks = 0; blocks < 255 && i + 17 <= to; ++blocks, i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i crs = _mm_cmpeq_epi8(here, cr);
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(here, lf));
            lanes = _mm_sub_epi8(lanes, crs);
            lanes = _mm_add_epi8(lanes, _mm_and_si128(crs, _mm_cmpeq_epi8(next, lf)));
        }
        // Two sums of eight lanes, each at most 8 * 255.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }
#endif
    for (; i < to; ++i) {
        if (p[i] == '\n') ++count;
        if (p[i] == '\r' && !(i + 1 < bytes.size() && p[i + 1] == '\n')) ++count;
    }
    return count;
}

std::string_view LineAt(std::string_view bytes, size_t& pos) {
    const size_t start = pos;
    if (start >= bytes.size()) return {};
    const char* base = bytes.data() + start;
    const size_t left = bytes.size() - start;
    size_t end = LineEnd(base, left);
    size_t next = end;
    if (next < left) {
        // CR LF is one line end; a lone CR or LF is one too.
        next += (base[next] == '\r' && next + 1 < left && base[next + 1] == '\n') ? 2 : 1;
    }
    pos = start + next;
    return std::string_view(base, end);
}

std::string_view MyReadLine(ByteReader& stream, Song& song) {
    ++song.gReadLine;
    // The identification line before line 1 is read without counting it.
    song.gReadPosition.line = int64_t(song.gReadLine) + 1;
    return NextLine(stream);
}

void SkipLine(ByteReader& stream) {
    NextLine(stream);
}

void SplitFields(std::string_view line, std::vector<std::string>& fields) {
    constexpr size_t kMaxFields = 16;
    // Strings are reused from line to line, so a long document allocates little.
    size_t count = 0;
    bool anyText = false;
    size_t start = 0;
    for (;;) {
        const void* found = start < line.size()
                                ? std::memchr(line.data() + start, '\t', line.size() - start)
                                : nullptr;
        const size_t tab = found
                               ? static_cast<size_t>(static_cast<const char*>(found) - line.data())
                               : line.size();
        std::string_view field = line.substr(start, tab - start);
        if (!field.empty() && field.front() == ';') break;
        field = Utility::TrimBlanks(field);
        anyText = anyText || !field.empty();
        // No line uses more fields than these: the rest are looked at, not kept, so that a line
        // of millions of tabs costs no more memory than a short one.
        if (count < kMaxFields) {
            if (count < fields.size())
                fields[count].assign(field);
            else
                fields.emplace_back(field);
            ++count;
        }
        if (tab == line.size()) break;
        start = tab + 1;
    }
    fields.resize(anyText ? count : 0);
}

void ReadData(ByteReader& stream, std::vector<std::string>& fields, Song& song) {
    SplitFields(MyReadLine(stream, song), fields);
}

}  // namespace MyReadWrite
