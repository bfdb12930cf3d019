// What the fuzz targets share: a sink that hears nothing, and a check of the SMFs they write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"

namespace fuzzcheck {

// Messages are expected for most inputs: they go nowhere. Each input gets a song of its own,
// so nothing of one input can reach the next.
class Quiet : public Message::Sink {
public:
    void Show(Message::Kind, const std::string&, const std::string&, const std::string&) override {}
};

[[noreturn]] inline void Fail(const char* why, size_t at) {
    std::fprintf(stderr, "written SMF not readable: %s at byte %zu\n", why, at);
    std::abort();
}

// Reads an SMF this program wrote the way any other MIDI program reads one, and stops the run
// (so that the fuzzer, or the corpus replay, reports it) when another program would not read it:
// a 14-byte header, then chunks whose lengths frame their events exactly; in each chunk, delta
// times that are not negative, every message with its status byte, data bytes of channel
// messages below 128, and an end of track as the last event.
inline void CheckWrittenSmf(const std::string& smf) {
    const auto byte = [&smf](size_t i) { return static_cast<uint8_t>(smf[i]); };
    const auto be32 = [&](size_t i) {
        return uint32_t(byte(i)) << 24 | uint32_t(byte(i + 1)) << 16 | uint32_t(byte(i + 2)) << 8 |
               byte(i + 3);
    };
    if (smf.size() < 14 || smf.compare(0, 4, "MThd") != 0 || be32(4) != 6) Fail("header", 0);
    size_t p = 14;
    while (p < smf.size()) {
        if (smf.size() - p < 8) Fail("chunk cut short", p);
        const size_t end = p + 8 + be32(p + 4);
        if (end > smf.size()) Fail("chunk length beyond the file", p);
        p += 8;
        bool ended = false;
        // A variable-length quantity of at most `most` bytes, within the chunk.
        const auto Quantity = [&](int most, const char* why) {
            uint64_t value = 0;
            int n = 0;
            do {
                if (p >= end || ++n > most) Fail(why, p);
                value = (value << 7) | (byte(p) & 0x7F);
            } while (byte(p++) & 0x80);
            return value;
        };
        while (p < end) {
            if (ended) Fail("event after the end of track", p);
            // Delta time: a time the song can reach (below 2^31 ticks; the writer takes a fifth
            // byte beyond 2^28, with a caution, rather than lose time).
            if (Quantity(5, "bad delta time") > 0x7FFFFFFF)
                Fail("delta time beyond 2^31 (a negative delta)", p);
            if (p >= end) Fail("event cut short", p);
            const uint8_t status = byte(p++);
            if (status < 0x80) Fail("no status byte", p - 1);
            size_t data = 0;
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                if (status == 0xFF) {
                    if (p >= end) Fail("meta event cut short", p);
                    ended = byte(p) == 0x2F;
                    ++p;
                }
                const uint64_t length = Quantity(4, "bad length");
                if (length > end - p) Fail("data beyond the chunk", p);
                p += static_cast<size_t>(length);
                continue;
            }
            if (status > 0xF0) Fail("system message in a track", p - 1);
            data = (status & 0xE0) == 0xC0 ? 1 : 2;
            for (size_t i = 0; i < data; ++i, ++p) {
                if (p >= end) Fail("channel message cut short", p);
                if (byte(p) & 0x80) Fail("data byte of 128 or more", p);
            }
        }
        if (p != end) Fail("chunk not framed by its length", p);
        if (!ended) Fail("track without end of track", p);
    }
}

}  // namespace fuzzcheck
