// The songs the benchmarks generate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "smf/SmfBytes.h"

namespace bench {

// A format 1 song: a conductor track with metre changes, then tracks of notes, controllers,
// pitch bends and the odd SysEx, with running status as sequencers write it. An XF song also has
// a style message on every beat of the conductor track and an XF karaoke chunk with a lyric on
// every beat (written after the tracks).
inline std::string MakeSong(int eventsPerTrack, int tracks, bool xf) {
    using SmfBytes::Be32;
    using SmfBytes::Vlq;
    std::string smf =
        "MThd" + Be32(6) +
        std::string{0, 1, 0, static_cast<char>(tracks + 1), 1, static_cast<char>(0xE0)};
    std::string conductor, karaoke;
    const int bars = eventsPerTrack / 40 + 1;
    if (xf) conductor += Vlq(0) + std::string("\xFF\x7F\x09\x43\x7B\x00XF02\x00\x11", 12);
    for (int bar = 0; bar < bars; ++bar) {
        uint32_t delta = bar == 0 ? 0 : 1920;
        if (xf && bar > 0) delta = 480;  // the rest of the bar after the chord of its last beat
        conductor += Vlq(delta) + std::string("\xFF\x58\x04", 3) +
                     std::string{static_cast<char>(bar % 3 == 2 ? 3 : 4), 2, 24, 8};
        conductor += Vlq(0) + std::string("\xFF\x51\x03\x07\xA1\x20", 6);
        for (int beat = 0; xf && beat < 4; ++beat) {
            // A chord name: root C to B by beat and bar, a major or seventh chord.
            const char root = static_cast<char>(0x31 + (bar + beat) % 7);
            const char type = static_cast<char>(beat % 2 == 0 ? 0x00 : 0x13);
            conductor += Vlq(beat == 0 ? 0 : 480) + std::string("\xFF\x7F\x07\x43\x7B\x01", 6) +
                         std::string{root, type, 0x7F, 0x7F};
            static const char* syllables[] = {"<la", "la^", "li/", "\\/lo"};
            const std::string lyric = syllables[beat];
            karaoke += Vlq(bar == 0 && beat == 0 ? 0 : 480) + std::string("\xFF\x05", 2) +
                       Vlq(static_cast<uint32_t>(lyric.size())) + lyric;
        }
    }
    conductor += Vlq(0) + std::string("\xFF\x2F\x00", 3);
    smf += "MTrk" + Be32(static_cast<uint32_t>(conductor.size())) + conductor;
    uint32_t seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int t = 0; t < tracks; ++t) {
        std::string body;
        const char ch = static_cast<char>(t % 16);
        body += Vlq(0) + std::string("\xFF\x03\x05Track", 8);
        for (int i = 0; i < eventsPerTrack; i += 4) {
            const char note = static_cast<char>(36 + next() % 48);
            body += Vlq(next() % 120) + std::string{static_cast<char>(0x90 | ch), note, 100};
            body += Vlq(next() % 240) + std::string{note, 0};  // running status note-off
            body += Vlq(0) +
                    std::string{static_cast<char>(0xB0 | ch), 7, static_cast<char>(next() % 128)};
            if (i % 400 == 0)
                body += Vlq(0) + std::string("\xF0\x05\x7E\x7F\x09\x01\xF7", 7);
            else
                body += Vlq(0) + std::string{static_cast<char>(0xE0 | ch), 0,
                                             static_cast<char>(0x40 + next() % 16)};
        }
        body += Vlq(0) + std::string("\xFF\x2F\x00", 3);
        smf += "MTrk" + Be32(static_cast<uint32_t>(body.size())) + body;
    }
    if (xf) {
        karaoke += Vlq(0) + std::string("\xFF\x2F\x00", 3);
        smf += "XFKM" + Be32(static_cast<uint32_t>(karaoke.size())) + karaoke;
    }
    return smf;
}

// About 62 bytes of SMF per event of a track in 16 tracks.
inline int EventsPerTrack(double megabytes) {
    return std::max(100, int(megabytes * 1048576 / 62.4));
}

}  // namespace bench
