// The sort key of an event: time, track, serial number and channel + 1 as upper-case hexadecimal
// fields padded with blanks (8, 8, 8 and 2 characters), so that ascending text order is song
// order. Held inline so that reading a song allocates nothing per key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class SortKey {
public:
    SortKey() = default;
    // Appends one field: the value as unsigned 32-bit hexadecimal, blank-padded to width
    // (never cut).
    void AppendField(uint32_t value, int width) {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int i = n; i < width; ++i)
            chars_[size_++] = ' ';
        while (n > 0)
            chars_[size_++] = digits[--n];
    }
    static SortKey Make(int32_t time, int32_t track, int32_t serial, int32_t channel) {
        SortKey k;
        k.AppendField(static_cast<uint32_t>(time), 8);
        k.AppendField(static_cast<uint32_t>(track), 8);
        k.AppendField(static_cast<uint32_t>(serial), 8);
        k.AppendField(static_cast<uint32_t>(channel) + 1u, 2);
        return k;
    }
    // The time field alone: the key of a lyric taken out of the karaoke chunk for format 0, which
    // sorts before every other event of its tick.
    static SortKey TimeOnly(int32_t time) {
        SortKey k;
        k.AppendField(static_cast<uint32_t>(time), 8);
        return k;
    }
    std::string_view View() const { return {chars_.data(), size_}; }
    std::string Str() const { return std::string(View()); }

    friend bool operator<(const SortKey& a, const SortKey& b) { return a.View() < b.View(); }
    friend bool operator==(const SortKey& a, const SortKey& b) { return a.View() == b.View(); }

private:
    std::array<char, 32> chars_{};
    uint8_t size_ = 0;
};
