// SMF numbers as bytes, for code that writes SMF bytes by hand: the tests' inline fixtures, the
// benchmark's generated songs and the example maker. Header-only, and no part of the core needs
// it, so the example maker builds without the core.
#pragma once

#include <cstdint>
#include <string>

namespace SmfBytes {

// A variable-length quantity: seven bits a byte, most significant first, every byte but the
// last with bit 7 set. Values of 2^28 and more take five bytes.
inline std::string Vlq(uint32_t value) {
    char groups[5];
    int n = 0;
    groups[n++] = static_cast<char>(value & 0x7F);
    while (value >>= 7)
        groups[n++] = static_cast<char>((value & 0x7F) | 0x80);
    std::string out;
    while (n > 0)
        out.push_back(groups[--n]);
    return out;
}

// Big-endian words.
inline std::string Be16(uint32_t value) {
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}
inline std::string Be32(uint32_t value) {
    return Be16(value >> 16) + Be16(value);
}

}  // namespace SmfBytes
