// The sort key of an event: time, track, serial number and channel + 1, in that order, each as an
// unsigned 32-bit number. Its text form (Str) gives each field in upper-case hexadecimal padded
// with blanks (8, 8, 8 and 2 characters), and comparing keys gives the order of comparing those
// texts. A time-only key (a lyric placed by its time alone) has the time field only and comes
// before every full key of the same time.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

class SortKey {
public:
    SortKey() = default;
    static SortKey Make(int32_t time, int32_t track, int32_t serial, int32_t channel) {
        SortKey k;
        k.time_ = static_cast<uint32_t>(time);
        k.full_ = 1;
        k.track_ = static_cast<uint32_t>(track);
        k.serial_ = static_cast<uint32_t>(serial);
        k.channel_ = static_cast<uint32_t>(channel) + 1u;
        return k;
    }
    static SortKey TimeOnly(int32_t time) {
        SortKey k;
        k.time_ = static_cast<uint32_t>(time);
        return k;
    }

    std::string Str() const {
        std::string s;
        AppendField(s, time_, 8);
        if (!full_) return s;
        AppendField(s, track_, 8);
        AppendField(s, serial_, 8);
        AppendField(s, channel_, 2);
        return s;
    }

    friend auto operator<=>(const SortKey&, const SortKey&) = default;

private:
    static void AppendField(std::string& s, uint32_t value, int width) {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        for (int i = n; i < width; ++i)
            s.push_back(' ');
        while (n > 0)
            s.push_back(digits[--n]);
    }

    // Declared in the order of comparison.
    uint32_t time_ = 0;
    uint32_t full_ = 0;
    uint32_t track_ = 0;
    uint32_t serial_ = 0;
    uint32_t channel_ = 0;
};
