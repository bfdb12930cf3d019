// Writes the bundled example songs byte by byte: examples/song.mid (a small GM song in three
// tracks with a change of metre), examples/xf-song.mid (the same with XF chords, a version
// ID and a karaoke chunk) and examples/xf-karaoke.mid (a small XF karaoke song: a melody with
// XF chord names, rehearsal marks and karaoke lyrics, to show --xf-text and --lyrics).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "smf/SmfBytes.h"

namespace {

struct Ev {
    uint32_t tick;
    std::string bytes;  // status and data (no delta)
    bool runningStatusOk = false;
};

using SmfBytes::Be32;
using SmfBytes::Vlq;

std::string B(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

std::string Meta(int type, const std::string& data) {
    return B({0xFF, type}) + Vlq(static_cast<uint32_t>(data.size())) + data;
}

// One track chunk; channel messages marked so use running status, as many sequencers write.
std::string TrackChunk(const std::string& id, std::vector<Ev> events, uint32_t endTick) {
    std::stable_sort(events.begin(), events.end(),
                     [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    std::string body;
    uint32_t last = 0;
    uint8_t running = 0;
    for (const Ev& e : events) {
        body += Vlq(e.tick - last);
        last = e.tick;
        uint8_t status = static_cast<uint8_t>(e.bytes[0]);
        if (e.runningStatusOk && status == running)
            body += e.bytes.substr(1);
        else
            body += e.bytes;
        running = status < 0xF0 ? status : 0;
    }
    body += Vlq(endTick - last) + Meta(0x2F, "");
    return id + Be32(static_cast<uint32_t>(body.size())) + body;
}

const uint32_t Q = 480;  // ticks per quarter note
const uint32_t BAR = 4 * Q;

std::vector<Ev> Conductor(bool xf) {
    std::vector<Ev> ev = {
        {0, Meta(0x03, "Kadenzo Example")},
        {0, Meta(0x02, "(C) 2026 Kadenzo")},
        {0, Meta(0x58, B({4, 2, 24, 8}))},
        {0, Meta(0x51, B({0x07, 0xA1, 0x20}))},
        {0, Meta(0x59, B({1, 0}))},
        {0, Meta(0x06, "Intro")},
        {2 * BAR, Meta(0x06, "Verse")},
        {4 * BAR, Meta(0x58, B({3, 2, 24, 8}))},
        {4 * BAR, Meta(0x51, B({0x09, 0x27, 0xC0}))},
        {4 * BAR, Meta(0x06, "Waltz")},
    };
    if (xf) {
        ev.insert(ev.begin() + 1,
                  {0, Meta(0x7F, B({0x43, 0x7B, 0x00, 0x58, 0x46, 0x30, 0x32, 0x00, 0x11}))});
        const int chords[][4] = {{0x31, 0x00, 0x7F, 0x7F},
                                 {0x35, 0x13, 0x7F, 0x7F},
                                 {0x36, 0x08, 0x7F, 0x7F},
                                 {0x31, 0x00, 0x33, 0x00}};
        for (int i = 0; i < 4; ++i)
            ev.push_back({static_cast<uint32_t>(i) * BAR,
                          Meta(0x7F, B({0x43, 0x7B, 0x01, chords[i][0], chords[i][1], chords[i][2],
                                        chords[i][3]}))});
        ev.push_back({0, Meta(0x7F, B({0x43, 0x7B, 0x02, 0x00}))});
        ev.push_back({2 * BAR, Meta(0x7F, B({0x43, 0x7B, 0x02, 0x03}))});
    }
    return ev;
}

std::vector<Ev> Piano() {
    std::vector<Ev> ev = {
        {0, Meta(0x03, "Piano")},
        {0, Meta(0x21, B({0}))},
        {0, B({0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})},
        {0, B({0xB0, 7, 100})},
        {0, B({0xB0, 10, 64}), true},
        {0, B({0xB0, 101, 0}), true},
        {0, B({0xB0, 100, 0}), true},
        {0, B({0xB0, 6, 2}), true},
        {0, B({0xC0, 0})},
    };
    // A C major scale up and down, quarter notes, note-offs as note-ons with velocity 0.
    const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60};
    uint32_t t = 0;
    for (int n : scale) {
        ev.push_back({t, B({0x90, n, 96}), true});
        ev.push_back({t + Q - 10, B({0x90, n, 0}), true});
        t += Q;
    }
    ev.push_back({2 * BAR, Meta(0x05, "Hel")});
    ev.push_back({2 * BAR + Q, Meta(0x05, "lo")});
    // A bend up and back on the last, waltz-time bars.
    ev.push_back({4 * BAR, B({0x90, 67, 90})});
    ev.push_back({4 * BAR + Q, B({0xE0, 0x00, 0x50})});
    ev.push_back({4 * BAR + 2 * Q, B({0xE0, 0x00, 0x40}), true});
    ev.push_back({4 * BAR + 3 * Q * 2, B({0x80, 67, 64})});
    return ev;
}

std::vector<Ev> Drums() {
    std::vector<Ev> ev = {{0, Meta(0x03, "Drums")}, {0, B({0xC9, 0})}};
    for (uint32_t beat = 0; beat < 16; ++beat) {
        int note = beat % 2 == 0 ? 36 : 38;
        ev.push_back({beat * Q, B({0x99, note, 110})});
        ev.push_back({beat * Q + Q / 4, B({0x89, note, 64})});
        ev.push_back({beat * Q + Q / 2, B({0x99, 42, 70})});
        ev.push_back({beat * Q + Q / 2 + 60, B({0x89, 42, 64})});
    }
    return ev;
}

std::vector<Ev> Karaoke() {
    // Lyrics with the karaoke layout marks: "/" a new line, "^" a blank, "<" a new page.
    const char* syllables[] = {"<Hel", "lo^", "world/", "ka", "den", "zo"};
    std::vector<Ev> ev;
    for (uint32_t i = 0; i < 6; ++i)
        ev.push_back({2 * BAR + i * Q, Meta(0x05, syllables[i])});
    return ev;
}

// "Twinkle, Twinkle, Little Star" (traditional): four bars of melody and bass, a chord name on
// every half bar, two rehearsal marks, and the words in the XF karaoke chunk with their layout
// marks ("<" a new page, "/" a new line, "^" a blank between words).
std::string KaraokeSong() {
    const uint32_t H = 2 * Q;  // half note
    std::vector<Ev> conductor = {
        {0, Meta(0x03, "Twinkle, Twinkle, Little Star")},
        {0, Meta(0x7F, B({0x43, 0x7B, 0x00, 0x58, 0x46, 0x30, 0x32, 0x00, 0x11}))},
        {0, Meta(0x58, B({4, 2, 24, 8}))},
        {0, Meta(0x51, B({0x07, 0xA1, 0x20}))},
        {0, Meta(0x7F, B({0x43, 0x7B, 0x02, 0x03}))},        // rehearsal mark A
        {2 * BAR, Meta(0x7F, B({0x43, 0x7B, 0x02, 0x04}))},  // rehearsal mark B
    };
    // C C F C | F C G7 C: root and type bytes of each half bar's chord.
    const int chords[][2] = {{0x31, 0x00}, {0x31, 0x00}, {0x34, 0x00}, {0x31, 0x00},
                             {0x34, 0x00}, {0x31, 0x00}, {0x35, 0x13}, {0x31, 0x00}};
    for (uint32_t i = 0; i < 8; ++i)
        conductor.push_back(
            {i * H, Meta(0x7F, B({0x43, 0x7B, 0x01, chords[i][0], chords[i][1], 0x7F, 0x7F}))});

    std::vector<Ev> melody = {{0, Meta(0x03, "Melody")}, {0, B({0xC0, 0})}};
    const int notes[] = {60, 60, 67, 67, 69, 69, 67, 65, 65, 64, 64, 62, 62, 60};
    const uint32_t lengths[] = {Q, Q, Q, Q, Q, Q, H, Q, Q, Q, Q, Q, Q, H};
    std::vector<Ev> words;
    const char* syllables[] = {"<Twin", "kle^", "twin", "kle^", "lit",   "tle^", "star,/",
                               "How^",  "I^",   "won",  "der^", "what^", "you^", "are!"};
    uint32_t t = 0;
    for (int i = 0; i < 14; ++i) {
        melody.push_back({t, B({0x90, notes[i], 100}), true});
        melody.push_back({t + lengths[i] - 20, B({0x90, notes[i], 0}), true});
        words.push_back({t, Meta(0x05, syllables[i])});
        t += lengths[i];
    }

    std::vector<Ev> bass = {{0, Meta(0x03, "Bass")}, {0, B({0xC1, 32})}};
    const int roots[] = {36, 36, 41, 36, 41, 36, 43, 36};
    for (uint32_t i = 0; i < 8; ++i) {
        bass.push_back({i * H, B({0x91, roots[i], 90}), true});
        bass.push_back({i * H + H - 20, B({0x91, roots[i], 0}), true});
    }

    const uint32_t end = 4 * BAR;
    std::string smf = "MThd" + Be32(6) + B({0, 1, 0, 3, Q >> 8, Q & 255});
    smf += TrackChunk("MTrk", conductor, end);
    smf += TrackChunk("MTrk", melody, end);
    smf += TrackChunk("MTrk", bass, end);
    smf += TrackChunk("XFIH", {{0, Meta(0x01, "XF information header")}}, 0);
    smf += TrackChunk("XFKM", words, end);
    return smf;
}

bool Save(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "examples";
    const uint32_t end = 4 * BAR + 4 * 3 * Q;  // four 4/4 bars, four 3/4 bars
    for (bool xf : {false, true}) {
        std::string smf = "MThd" + Be32(6) + B({0, 1, 0, 3, Q >> 8, Q & 255});
        smf += TrackChunk("MTrk", Conductor(xf), end);
        smf += TrackChunk("MTrk", Piano(), end);
        smf += TrackChunk("MTrk", Drums(), end);
        if (xf) {
            smf += TrackChunk("XFIH", {{0, Meta(0x01, "XF information header")}}, 0);
            smf += TrackChunk("XFKM", Karaoke(), end);
        }
        std::string path = dir + (xf ? "/xf-song.mid" : "/song.mid");
        if (!Save(path, smf)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!Save(dir + "/xf-karaoke.mid", KaraokeSong())) {
        std::fprintf(stderr, "cannot write %s/xf-karaoke.mid\n", dir.c_str());
        return 1;
    }
    return 0;
}
