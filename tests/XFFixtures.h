// XF fixtures made by the project: XF songs written byte by byte in code (like the bundled
// examples), with every kind of XF style message, style messages at one tick and inside both XF
// chunks, and a karaoke chunk whose Shift_JIS lyrics use every layout mark, yen escapes,
// double-byte characters whose second byte is 5C or 5E, lyrics made only of marks, a lyric after
// the end of the last track and text events that are not lyrics. All songs are 4/4 at 480 ticks
// per quarter note: a bar is 1920 ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace test::xf {

// ------------------------------------------------------------ XF sequencer-specific messages

// The version ID: XF 0.2 with an information header and karaoke messages (not a style message).
inline const std::string kVersion = FromHex("43 7B 00 58 46 30 32 00 11");
// Style messages, each with the text it decodes to.
inline const std::string kChordC = FromHex("43 7B 01 31 00 7F 7F");      // C
inline const std::string kChordG7 = FromHex("43 7B 01 35 13 7F 7F");     // G7
inline const std::string kChordCOnE = FromHex("43 7B 01 31 00 33 00");   // C/E
inline const std::string kChordDbm = FromHex("43 7B 01 22 08 7F 7F");    // Dbm
inline const std::string kChordEmpty = FromHex("43 7B 01 30 00 7F 7F");  // (empty)
inline const std::string kRehearsalIntro = FromHex("43 7B 02 00");       // Intro
inline const std::string kRehearsalA2 = FromHex("43 7B 02 13");          // A'
inline const std::string kPhrase = FromHex("43 7B 03 42 05");            // L/3ch/Level:5
inline const std::string kMaxPhrase = FromHex("43 7B 04 03");            // Max Level8 Phrase Mark:3
inline const std::string kGuide = FromHex("43 7B 0C 04 05");             // R:4ch/L:5ch
inline const std::string kGtInformation = FromHex("43 7B 10 00 03 00");  // 1:1ch/Capo:0
inline const std::string kGtVoicing = FromHex("43 7B 12 00 00 01 02 02 7F 00");  // 1ch/1:0,1/...
inline const std::string kFingering = FromHex("43 7B 05 00 00 0A");  // Single/1ch/C-2,2LKb
// Sequencer-specific messages that are no style messages.
inline const std::string kUnknownXF = FromHex("43 7B 7F 01 02");
inline const std::string kOtherMaker = FromHex("00 00 41 01 02");

// ------------------------------------------------------------ building songs

// A track written with absolute ticks (in order).
class TimedTrack {
public:
    TimedTrack& Meta(uint32_t tick, int type, const std::string& data) {
        track_.Meta(Delta(tick), type, data);
        return *this;
    }
    TimedTrack& SeqSpec(uint32_t tick, const std::string& data) { return Meta(tick, 0x7F, data); }
    TimedTrack& Lyric(uint32_t tick, const std::string& bytes) { return Meta(tick, 0x05, bytes); }
    TimedTrack& Text(uint32_t tick, const std::string& text) { return Meta(tick, 0x01, text); }
    // A note on channel 1 from tick, a quarter note long.
    TimedTrack& Note(uint32_t tick, int note) {
        track_.On(Delta(tick), 0, note);
        track_.Off(Delta(tick + 240), 0, note);
        return *this;
    }
    TimedTrack& End(uint32_t tick) {
        track_.End(Delta(tick));
        return *this;
    }
    const test::Track& Track() const { return track_; }
    std::string Body() const { return track_.Body(); }

private:
    uint32_t Delta(uint32_t tick) {
        uint32_t delta = tick - last_;
        last_ = tick;
        return delta;
    }
    test::Track track_;
    uint32_t last_ = 0;
};

// The start of a conductor track: its name, 4/4, 120 beats per minute and the XF version ID.
inline TimedTrack Conductor(const std::string& name) {
    TimedTrack t;
    t.Meta(0, 0x03, name).Meta(0, 0x58, kFourFour).Meta(0, 0x51, kTempo).SeqSpec(0, kVersion);
    return t;
}

inline std::string XFSong(int format, const std::vector<TimedTrack>& tracks,
                          const std::string& xfih = {}, const std::string& xfkm = {}) {
    std::vector<test::Track> plain;
    for (const TimedTrack& t : tracks)
        plain.push_back(t.Track());
    std::string chunks;
    if (!xfih.empty()) chunks += test::Chunk("XFIH", xfih);
    if (!xfkm.empty()) chunks += test::Chunk("XFKM", xfkm);
    return Smf(format, 480, plain, chunks);
}

// A plain piano track with a note on each of the given ticks, ending at end.
inline TimedTrack Piano(const std::vector<uint32_t>& ticks, uint32_t end) {
    TimedTrack t;
    t.Meta(0, 0x03, "Piano");
    for (uint32_t tick : ticks)
        t.Note(tick, 60);
    return t.End(end);
}

// ------------------------------------------------------------ the fixture songs

// Chord names and rehearsal marks only (with the version ID), in two tracks.
inline std::string ChordsAndRehearsals() {
    TimedTrack t0 = Conductor("Style");
    t0.SeqSpec(0, kChordC)
        .SeqSpec(0, kRehearsalIntro)
        .SeqSpec(1920, kChordG7)
        .SeqSpec(3840, kRehearsalA2)
        .SeqSpec(3840, kChordCOnE)
        .End(3840);
    return XFSong(1, {t0, Piano({0, 1920}, 3840)});
}

// An XF song with a version ID, another maker's message and no style message.
inline std::string NoStyleMessage() {
    TimedTrack t0 = Conductor("Plain");
    t0.SeqSpec(0, kOtherMaker).SeqSpec(0, kUnknownXF).End(1920);
    return XFSong(1, {t0, Piano({0}, 1920)});
}

// Every kind of style message: a chord whose text is empty at tick 0, then at one tick messages
// of every kind in an order that is not the kind order, among messages that are none.
inline std::string EveryKind() {
    TimedTrack t0 = Conductor("Kinds");
    t0.SeqSpec(0, kChordEmpty)
        .SeqSpec(960, kPhrase)
        .SeqSpec(960, kMaxPhrase)
        .SeqSpec(960, kGuide)
        .SeqSpec(960, kGtInformation)
        .SeqSpec(960, kGtVoicing)
        .SeqSpec(960, kFingering)
        .SeqSpec(960, kUnknownXF)
        .SeqSpec(960, kOtherMaker)
        .SeqSpec(960, kRehearsalIntro)
        .SeqSpec(960, kChordDbm)
        .End(1920);
    return XFSong(1, {t0});
}

// Style messages in the track and inside both XF chunks, at one tick in both chunks.
inline std::string StyleInChunks() {
    TimedTrack t0 = Conductor("Chunks");
    t0.SeqSpec(0, kChordC).End(1920);
    TimedTrack info, karaoke;
    info.Text(0, "XF information").SeqSpec(960, kChordDbm).End(960);
    karaoke.Lyric(480, "la").SeqSpec(960, kRehearsalA2).End(960);
    return XFSong(1, {t0}, info.Body(), karaoke.Body());
}

// The karaoke chunk: Shift_JIS lyrics with every mark, yen escapes (byte 5C), double-byte
// characters whose trail byte is 5C or 5E, lyrics of marks only, two lyrics at one tick, text
// events that are no lyrics, and a lyric at tick 9600, after the end of every track (7680).
inline std::string KaraokeChunk() {
    TimedTrack k;
    k.Lyric(1920, "<" + FromHex("82 A0"))                       // <あ: あ
        .Lyric(1920, "^")                                       // a mark alone: left out
        .Lyric(2400, "ka^")                                     // ka
        .Lyric(2400, "ra")                                      // ra, same tick, after ka
        .Lyric(2880, FromHex("5C 2F 83 5E"))                    // ¥/タ: /タ
        .Lyric(3360, FromHex("95 5C 5E"))                       // 表^: 表
        .Text(3360, "not a lyric")                              // a text event: not copied
        .Lyric(3840, FromHex("83 5C 2F 83 5E 5E"))              // ソ/タ^: ソ タ
        .Lyric(4320, "/^%<>")                                   // marks only: left out
        .Lyric(4800, FromHex("5C 5E 5C 2F 5C 25 5C 3C 5C 3E"))  // ¥^¥/¥%¥<¥>: ^/%<>
        .Lyric(5280, FromHex("5C 5C 2F"))                       // ¥¥/: ¥/
        .Lyric(5760, "a^b/c%d<e>f")                             // a b c d e f
        .Lyric(5760, FromHex("5C 41"))                          // ¥A stays
        .Meta(6240, 0x06, "marker")                             // a marker: not copied
        .Lyric(9600, "end/")                                    // after every track's end: end
        .End(9600);
    return k.Body();
}

// A karaoke song: a chord, a vocal track with notes on some lyric ticks, and the karaoke chunk.
inline std::string Karaoke(int format = 1) {
    TimedTrack t0 = Conductor("Karaoke");
    t0.SeqSpec(1920, kChordG7);
    if (format == 0) {
        // One track holds everything.
        t0.Note(1920, 60).Note(2400, 62).End(7680);
        return XFSong(0, {t0}, {}, KaraokeChunk());
    }
    t0.End(7680);
    TimedTrack vocal;
    vocal.Meta(0, 0x03, "Vocal").Note(1920, 60).Note(2400, 62).End(7680);
    return XFSong(1, {t0, vocal}, {}, KaraokeChunk());
}

// A karaoke chunk whose lyrics are all marks, with a text event.
inline std::string MarksOnly() {
    TimedTrack t0 = Conductor("Marks");
    t0.End(1920);
    TimedTrack k;
    k.Lyric(0, "^").Lyric(480, "/<").Text(480, "text").Lyric(960, "% >").End(960);
    return XFSong(1, {t0}, {}, k.Body());
}

}  // namespace test::xf
