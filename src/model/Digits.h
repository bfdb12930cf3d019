// Small numbers as text without division: measure, beat and tick fields, velocities and
// controller values are written by the million, nearly all below 1000.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Digits {

struct Table {
    char text[1000][4];
};

// "000" to "999", and the same with blanks in place of leading zeros ("  0" to "999").
inline constexpr Table kZeros = [] {
    Table t{};
    for (int i = 0; i < 1000; ++i) {
        t.text[i][0] = static_cast<char>('0' + i / 100);
        t.text[i][1] = static_cast<char>('0' + i / 10 % 10);
        t.text[i][2] = static_cast<char>('0' + i % 10);
    }
    return t;
}();
inline constexpr Table kBlanks = [] {
    Table t = kZeros;
    for (int i = 0; i < 1000; ++i) {
        if (i < 100) t.text[i][0] = ' ';
        if (i < 10) t.text[i][1] = ' ';
    }
    return t;
}();

// The number of digits of v, which is below 1000.
inline size_t Count(uint32_t v) {
    return v < 10 ? 1 : v < 100 ? 2 : 3;
}

// v (below 1000) in at least width characters (at most 3), padded from a table; returns the end.
inline char* Put(char* p, const Table& table, uint32_t v, size_t width) {
    const size_t n = width > Count(v) ? width : Count(v);
    const char* s = table.text[v] + 3 - n;
    p[0] = s[0];
    if (n > 1) p[1] = s[1];
    if (n > 2) p[2] = s[2];
    return p + n;
}

// n bytes (a field of a line) copied without a call for the short ones.
inline char* Copy(char* p, const char* s, size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            std::memcpy(p, s, 8);
            std::memcpy(p + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(p, s, 4);
            std::memcpy(p + n - 4, s + n - 4, 4);
        } else if (n > 0) {
            p[0] = s[0];
            p[n / 2] = s[n / 2];
            p[n - 1] = s[n - 1];
        }
        return p + n;
    }
    std::memcpy(p, s, n);
    return p + n;
}

}  // namespace Digits
