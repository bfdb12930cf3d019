/*
 * Finds the rows of a listing that hold a search text, and finds rows by the measure at their
 * start. RowFinder compiles the text once into case-folded UTF-16 units, with each run of white
 * space collapsed to one ' ' unit, plus a byte copy when every unit is ASCII. Matches compares an
 * all-ASCII row byte by byte and decodes any other row with RowText first.
 */
#include "app/RowSearch.h"

#include <cstdint>

namespace Gui {

namespace {

// ASCII letters folded to lower case; every other byte as it is.
struct LowerTable {
    char table[256];
    constexpr LowerTable() : table() {
        for (int c = 0; c < 256; ++c)
            table[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    // The cast to unsigned char makes bytes of 0x80 and above index 128 to 255.
    char operator()(char c) const { return table[static_cast<unsigned char>(c)]; }
};
constexpr LowerTable kLower;

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

bool IsAscii(std::string_view row) {
    for (char c : row)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The units of a text compared from position start: a blank unit takes a run of blanks.
template <class Unit, class Blank, class Fold>
bool MatchesAt(const Unit* row, size_t size, size_t start, const Unit* units, size_t count,
               Blank blank, Fold fold) {
    size_t k = start;
    for (size_t j = 0; j < count; ++j) {
        // A blank unit needs at least one blank in the row and then takes the whole run: "c3 96"
        // matches "C3\t  96" by taking the tab and both spaces. Taking it greedily is enough,
        // because the next unit is never a blank.
        if (units[j] == Unit(' ')) {
            if (k >= size || !blank(row[k])) return false;
            while (k < size && blank(row[k]))
                ++k;
        } else {
            if (k >= size || fold(row[k]) != units[j]) return false;
            ++k;
        }
    }
    return true;
}

template <class Unit, class Blank, class Fold>
bool Contains(const Unit* row, size_t size, const Unit* units, size_t count, Blank blank,
              Fold fold) {
    if (count == 0) return true;
    const Unit first = units[0];  // never a blank: the text is trimmed
    for (size_t p = 0; p < size; ++p) {
        if (fold(row[p]) == first && MatchesAt(row, size, p, units, count, blank, fold))
            return true;
    }
    return false;
}

}  // namespace

RowFinder::RowFinder(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ascii = true;
    for (QChar c : trimmed) {
        if (c.isSpace()) {
            // Consecutive spaces in the text become one ' ' unit, so "a  b" and "a b" find the
            // same rows.
            if (units_.empty() || units_.back() != u' ') units_.push_back(u' ');
            continue;
        }
        const char16_t unit = c.toCaseFolded().unicode();
        units_.push_back(unit);
        if (unit >= 0x80) ascii = false;
    }
    if (ascii)
        for (char16_t unit : units_)
            ascii_.push_back(static_cast<char>(unit));
}

bool RowFinder::Matches(std::string_view row) const {
    // An empty text matches no row here, although Contains would report it as found.
    if (units_.empty()) return false;
    if (IsAscii(row)) {
        // An ASCII row shows its bytes as they are: a text with other characters is not in it.
        if (ascii_.empty()) return false;
        return Contains(row.data(), row.size(), ascii_.data(), ascii_.size(), IsBlankByte,
                        [](char c) { return kLower(c); });
    }
    return MatchesText(RowText(row));
}

bool RowFinder::MatchesText(const QString& row) const {
    return Contains(
        reinterpret_cast<const char16_t*>(row.utf16()), static_cast<size_t>(row.size()),
        units_.data(), units_.size(), [](char16_t c) { return QChar(c).isSpace(); },
        [](char16_t c) { return QChar(c).toCaseFolded().unicode(); });
}

std::vector<int32_t> FindRows(const RowStore& rows, const RowFinder& finder,
                              const std::atomic<bool>* stop) {
    std::vector<int32_t> found;
    if (finder.Empty()) return found;
    const size_t size = rows.Size();
    for (size_t i = 0; i < size; ++i) {
        // The stop flag is checked every 4096 rows (i = 0, 4096, ...). A stopped search gives the
        // same empty result as one that found nothing.
        if (stop && (i & 0xFFF) == 0 && *stop) return {};
        if (finder.Matches(rows.Row(i))) found.push_back(static_cast<int32_t>(i));
    }
    return found;
}

std::optional<int32_t> RowMeasure(std::string_view row) {
    const size_t bar = row.find('|');
    const size_t tab = row.find('\t');
    // The first field must end at a '|' with no tab before it, so "12\t|" gives nullopt.
    if (bar == std::string_view::npos || (tab != std::string_view::npos && tab < bar)) return {};
    size_t i = 0;
    while (i < bar && row[i] == ' ')
        ++i;
    const bool negative = i < bar && row[i] == '-';
    if (negative) ++i;
    if (i == bar) return {};
    int64_t value = 0;
    for (; i < bar; ++i) {
        if (row[i] < '0' || row[i] > '9') return {};
        value = value * 10 + (row[i] - '0');
        // Checked after each digit, so the int64 cannot overflow. Any value past INT32_MAX gives
        // nullopt, and the negative of any accepted value fits.
        if (value > INT32_MAX) return {};
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::optional<size_t> FirstRowOfMeasure(const RowStore& rows, int32_t measure) {
    std::optional<size_t> later, last;
    int32_t laterMeasure = 0;
    const size_t size = rows.Size();
    for (size_t i = 0; i < size; ++i) {
        const std::optional<int32_t> m = RowMeasure(rows.Row(i));
        if (!m) continue;
        if (*m == measure) return i;
        // Among larger measures the smallest wins, and the strict < keeps its earliest row. With
        // rows of measures 1, 3 and 5, a search for 2 gives the row of 3, and a search for 9 gives
        // the row of 5, the last row with a time.
        if (*m > measure && (!later || *m < laterMeasure)) {
            later = i;
            laterMeasure = *m;
        }
        last = i;
    }
    return later ? later : last;
}

}  // namespace Gui
