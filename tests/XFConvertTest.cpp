// The XF conversions and the write pipeline around them: every
// edge case that states an output, in format 1 and format 0, checked on the SMF written and on
// the SLG written; the XF chunks following unchanged; writing twice; which steps each option
// runs; and the choice of options for a song (ResolveOutput).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XFFixtures.h"
#include "model/Utility.h"

namespace {

using test::FromHex;
using namespace test::xf;

// ------------------------------------------------------------ reading what was written

// The rows of one track or XF chunk, in a form that both outputs give: the time text, then the
// SLG keyword with the quoted text of text events, the raw bytes of sequencer-specific events,
// or NOTE for a note (note-offs give no row, as in SLG).
struct Section {
    std::string id;  // MTrk, XFIH or XFKM
    std::vector<std::string> rows;
    std::string raw;  // SMF: the whole chunk
    bool operator==(const Section& o) const { return id == o.id && rows == o.rows; }
};

struct Output {
    std::string header;  // "format F, N tracks"
    std::vector<Section> sections;
};

std::string TimeText(uint32_t tick) {
    // The fixtures are 4/4 at 480 ticks per quarter note throughout.
    char text[32];
    std::snprintf(text, sizeof text, "%03u|%u|%03u", tick / 1920 + 1, tick % 1920 / 480 + 1,
                  tick % 480);
    return text;
}

std::string HexBytes(const std::string& data) {
    std::string out;
    for (unsigned char c : data) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X ", c);
        out += h;
    }
    return out;
}

// An SMF decoder of the test's own, independent of the program's reader.
class SmfScan {
public:
    explicit SmfScan(const std::string& bytes) : b_(bytes) {}

    Output Read() {
        Output out;
        if (b_.compare(0, 4, "MThd") != 0) return out;
        pos_ = 8;
        const uint32_t format = U16(), tracks = U16();
        pos_ += 2;
        out.header = "format " + std::to_string(format) + ", " + std::to_string(tracks) + " tracks";
        while (pos_ + 8 <= b_.size()) {
            Section s;
            const size_t start = pos_;
            s.id = b_.substr(pos_, 4);
            pos_ += 4;
            const size_t end = pos_ + 4 + U32();
            s.raw = b_.substr(start, end - start);
            ReadEvents(s, end);
            pos_ = end;
            out.sections.push_back(std::move(s));
        }
        return out;
    }

private:
    uint8_t Byte() { return pos_ < b_.size() ? static_cast<uint8_t>(b_[pos_++]) : 0; }
    uint32_t U16() {
        uint32_t v = Byte() << 8;
        return v | Byte();
    }
    uint32_t U32() {
        uint32_t v = U16() << 16;
        return v | U16();
    }
    uint32_t Vlq() {
        uint32_t v = 0;
        uint8_t c;
        do {
            c = Byte();
            v = (v << 7) | (c & 0x7F);
        } while (c & 0x80);
        return v;
    }
    void ReadEvents(Section& s, size_t end) {
        uint32_t tick = 0;
        uint8_t running = 0;
        while (pos_ < end) {
            tick += Vlq();
            uint8_t status = Byte();
            if (status < 0x80) {
                status = running;
                --pos_;
            }
            const std::string time = TimeText(tick);
            if (status == 0xFF) {
                const uint8_t type = Byte();
                const uint32_t length = Vlq();
                const std::string data = b_.substr(pos_, length);
                pos_ += length;
                static const char* const kText[] = {
                    "@TXT", "@COPYRIGHT", "@SEQ_NAME", "@INSTRUMENT", "@LYRIC", "@MARKER", "@CUE"};
                if (type >= 0x01 && type <= 0x07)
                    s.rows.push_back(time + " " + kText[type - 1] + " \"" + data + "\"");
                else if (type == 0x7F)
                    s.rows.push_back(time + " @SEQ_SPEC " + HexBytes(data) + "@EE");
                else if (type == 0x2F)
                    s.rows.push_back(time + " @END");
                else if (type == 0x51)
                    s.rows.push_back(time + " @TEMPO");
                else if (type == 0x58)
                    s.rows.push_back(time + " @BEAT");
                else
                    s.rows.push_back(time + " @META " + std::to_string(type));
            } else if (status == 0xF0 || status == 0xF7) {
                pos_ += Vlq();
                s.rows.push_back(time + " @F0");
            } else {
                running = status;
                const uint8_t kind = status & 0xF0;
                const uint8_t d1 = Byte();
                const uint8_t d2 = kind == 0xC0 || kind == 0xD0 ? 0 : Byte();
                if (kind == 0x90 && d2 > 0)
                    s.rows.push_back(time + " NOTE");
                else if (kind != 0x80 && kind != 0x90)
                    s.rows.push_back(time + " CH " + std::to_string(d1));
            }
        }
    }

    const std::string& b_;
    size_t pos_ = 0;
};

// The same rows from an SLG document (written with the end-of-track times).
Output ReadSlg(const std::string& text) {
    Output out;
    Section* section = nullptr;
    bool header = false;
    for (const std::string& line : Utility::Split(text, '\n')) {
        if (line.empty() || line[0] == ';' || line == "%MIDIFILE") continue;
        const std::vector<std::string> fields = Utility::Split(line, '\t');
        if (line == "@MThd") {
            header = true;
            continue;
        }
        if (header) {
            if (fields[0] == "@FORMAT" && fields.size() > 2)
                out.header = "format " + fields[1] + ", " +
                             fields[2].substr(std::string(";Number of Tracks ").size()) + " tracks";
            if (line == "@END") header = false;
            continue;
        }
        if (line.rfind("@MTrk", 0) == 0 || line.rfind("@XFIH", 0) == 0 ||
            line.rfind("@XFKM", 0) == 0) {
            out.sections.push_back({line.substr(1, 4), {}, {}});
            section = &out.sections.back();
            continue;
        }
        if (!section || fields.size() < 2) {
            ADD_FAILURE() << "unexpected line: " << line;
            continue;
        }
        std::string row = fields[0] + " ";
        if (fields[1][0] == '@') {
            row += fields[1];
            if (fields.size() > 2 && fields[2][0] == '"') row += " " + fields[2];
        } else {
            row += "NOTE";
        }
        section->rows.push_back(row);
    }
    return out;
}

std::string Q(const std::string& text) {
    return "\"" + text + "\"";
}

// ------------------------------------------------------------ rows of the fixture songs

using Rows = std::vector<std::string>;

Rows Start(const char* name) {
    return {"001|1|000 @SEQ_NAME " + Q(name), "001|1|000 @BEAT", "001|1|000 @TEMPO",
            "001|1|000 @SEQ_SPEC 43 7B 00 58 46 30 32 00 11 @EE"};
}

Rows Join(std::initializer_list<Rows> parts) {
    Rows out;
    for (const Rows& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Rows Extra(const char* name, Rows body, const std::string& end) {
    return Join({{"001|1|000 @SEQ_NAME " + Q(name)}, body, {end + " @END"}});
}

const std::string kA = FromHex("82 A0");    // あ
const std::string kTa = FromHex("83 5E");   // タ
const std::string kSo = FromHex("83 5C");   // ソ
const std::string kHyo = FromHex("95 5C");  // 表
const std::string kYen = FromHex("5C");     // ¥ in Shift_JIS

// The lyrics that the karaoke chunk of the fixture gives, and where.
const Rows kLyrics = {
    "002|1|000 @LYRIC " + Q(kA),
    "002|2|000 @LYRIC " + Q("ka"),
    "002|2|000 @LYRIC " + Q("ra"),
    "002|3|000 @LYRIC " + Q("/" + kTa),
    "002|4|000 @LYRIC " + Q(kHyo),
    "003|1|000 @LYRIC " + Q(kSo + " " + kTa),
    "003|3|000 @LYRIC " + Q("^/%<>"),
    "003|4|000 @LYRIC " + Q(kYen + "/"),
    "004|1|000 @LYRIC " + Q("a b c d e f"),
    "004|1|000 @LYRIC " + Q(kYen + "A"),
    "006|1|000 @LYRIC " + Q("end"),
};

// ------------------------------------------------------------ the test fixture

class XFConvert : public test::SongTest {
protected:
    void SetUp() override {
        SongTest::SetUp();
        settings_.pAppendTimeToEnd = true;  // every SLG line has its time
    }

    void Load(const std::string& song) {
        bytes_ = song;
        ASSERT_TRUE(ReadBytes(song));
        for (const auto& m : Messages())
            ASSERT_NE(m.kind, Message::Kind::Stop) << m.message;
    }

    static WriteOptions Options(int format, bool xfsm, bool lyric, bool reConstruct = false) {
        WriteOptions o;
        o.format = format;
        o.xfsm = xfsm;
        o.lyric = lyric;
        o.reConstruct = reConstruct;
        return o;
    }

    struct Written {
        std::string smf, slg;
    };
    Written Write(const WriteOptions& o) {
        EXPECT_TRUE(Prepare(o));
        return {converter_.SMFBytes(), SLGText()};
    }

    // Writes the loaded song with the options and checks the header and the tracks on both
    // outputs, and that the song's XF chunks follow the tracks unchanged.
    void Expect(const WriteOptions& o, const std::string& header, const std::vector<Rows>& tracks) {
        const Written w = Write(o);
        const Output smf = SmfScan(w.smf).Read(), slg = ReadSlg(w.slg);
        for (const Output* out : {&smf, &slg}) {
            SCOPED_TRACE(out == &smf ? "SMF written" : "SLG written");
            EXPECT_EQ(out->header, header);
            std::vector<Rows> got;
            for (const Section& s : out->sections)
                if (s.id == "MTrk") got.push_back(s.rows);
            EXPECT_EQ(got, tracks);
        }
        ExpectChunksUnchanged(o, smf, slg);
        Write(o);  // the working copies of this write, for the caller to look at
    }

    // Both XF chunks follow the tracks: in the SMF byte for byte as read, in the SLG as a write
    // without XF options gives them.
    void ExpectChunksUnchanged(const WriteOptions& o, const Output& smf, const Output& slg) {
        std::vector<Section> songChunks;
        for (const Section& s : SmfScan(bytes_).Read().sections)
            if (s.id != "MTrk") songChunks.push_back(s);
        auto chunksAfterTracks = [](const Output& out) {
            std::vector<Section> chunks;
            bool trackAfterChunk = false;
            for (const Section& s : out.sections) {
                if (s.id != "MTrk")
                    chunks.push_back(s);
                else if (!chunks.empty())
                    trackAfterChunk = true;
            }
            EXPECT_FALSE(trackAfterChunk);
            return chunks;
        };
        const std::vector<Section> smfChunks = chunksAfterTracks(smf);
        ASSERT_EQ(smfChunks.size(), songChunks.size());
        for (size_t i = 0; i < songChunks.size(); ++i)
            EXPECT_EQ(smfChunks[i].raw, songChunks[i].raw) << songChunks[i].id;
        WriteOptions plain = o;
        plain.xfsm = plain.lyric = false;
        const std::string plainSlg = Write(plain).slg;
        EXPECT_EQ(chunksAfterTracks(slg), chunksAfterTracks(ReadSlg(plainSlg)));
    }

    // The option changes nothing: both outputs equal those written without it.
    void ExpectSameAsWithout(const WriteOptions& o) {
        WriteOptions plain = o;
        plain.xfsm = plain.lyric = false;
        const Written with = Write(o), without = Write(plain);
        EXPECT_EQ(with.smf, without.smf);
        EXPECT_EQ(with.slg, without.slg);
    }

    std::string bytes_;  // the song loaded
};

const Rows kStyleT0 =
    Join({Start("Style"),
          {"001|1|000 @SEQ_SPEC 43 7B 01 31 00 7F 7F @EE", "001|1|000 @SEQ_SPEC 43 7B 02 00 @EE",
           "002|1|000 @SEQ_SPEC 43 7B 01 35 13 7F 7F @EE", "003|1|000 @SEQ_SPEC 43 7B 02 13 @EE",
           "003|1|000 @SEQ_SPEC 43 7B 01 31 00 33 00 @EE", "003|1|000 @END"}});
const Rows kStyleT1 = {"001|1|000 @SEQ_NAME \"Piano\"", "001|1|000 NOTE", "002|1|000 NOTE",
                       "003|1|000 @END"};

// ------------------------------------------------------------ style messages to text events

TEST_F(XFConvert, ChordsAndRehearsalMarksFormat1) {
    Load(ChordsAndRehearsals());
    // Two extra tracks at the end, named, from 001|1|000 to the last message; the song's own
    // tracks keep their sequencer-specific events.
    Expect(Options(1, true, false), "format 1, 4 tracks",
           {kStyleT0, kStyleT1,
            Extra("Chord Name",
                  {"001|1|000 @TXT \"C\"", "002|1|000 @TXT \"G7\"", "003|1|000 @TXT \"C/E\""},
                  "003|1|000"),
            Extra("Rehearsal Mark", {"001|1|000 @MARKER \"Intro\"", "003|1|000 @MARKER \"A'\""},
                  "003|1|000")});
    ASSERT_EQ(converter_.MTrk.size(), 4u);
    EXPECT_EQ(converter_.MTrk[2]->SeqName, "Chord Name");
    EXPECT_EQ(converter_.MTrk[3]->SeqName, "Rehearsal Mark");
    EXPECT_EQ(converter_.MTrk[3]->TrackNumber, 3);
    EXPECT_NE(SLGText().find("@MTrk \t4\t;Rehearsal Mark\n"), std::string::npos);
    EXPECT_EQ(converter_.StyleMessagesConverted, 5u);
}

TEST_F(XFConvert, ChordsAndRehearsalMarksFormat0) {
    Load(ChordsAndRehearsals());
    // Each message replaced in place, at its time; the version ID stays.
    Expect(Options(0, true, false), "format 0, 1 tracks",
           {Join({Start("Style"),
                  {"001|1|000 @TXT \"C\"", "001|1|000 @MARKER \"Intro\"",
                   "001|1|000 @SEQ_NAME \"Piano\"", "001|1|000 NOTE", "002|1|000 @TXT \"G7\"",
                   "002|1|000 NOTE", "003|1|000 @MARKER \"A'\"", "003|1|000 @TXT \"C/E\"",
                   "003|1|000 @END"}})});
}

TEST_F(XFConvert, Format0KeepsTheNumberAndPlaceOfEvents) {
    Load(ChordsAndRehearsals());
    Write(Options(0, false, false));
    const EventList plainTrack = converter_.MTrk[0]->Events;
    const EventList plainEvents = converter_.WorkingEvents();
    Write(Options(0, true, false));
    const EventList& track = converter_.MTrk[0]->Events;
    ASSERT_EQ(track.size(), plainTrack.size());
    ASSERT_EQ(converter_.Events.size(), plainEvents.size());
    size_t replaced = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        // Each write ends the merged track with a new end of track.
        if (track[i] == plainTrack[i] || track[i]->Type2 == 0x2F) continue;
        ++replaced;
        SCOPED_TRACE(i);
        int32_t kind = 0;
        std::string text;
        EXPECT_TRUE(plainTrack[i]->XFExportSM(kind, text, 0));
        EXPECT_EQ(track[i]->Time, plainTrack[i]->Time);
        EXPECT_EQ(track[i]->TimeString(song_), plainTrack[i]->TimeString(song_));
        EXPECT_EQ(track[i]->TrackNumber, 0);
        EXPECT_EQ(track[i]->Channel, -1);
        EXPECT_EQ(track[i]->SortOrder, 0);
        EXPECT_EQ(track[i]->Type2, kind == 2 ? 0x06 : 0x01);
        EXPECT_EQ(dynamic_cast<const EventMeta&>(*track[i]).Data, text);
        // The same object stands in the working list, in the place of the message.
        const auto at = std::find(plainEvents.begin(), plainEvents.end(), plainTrack[i]);
        ASSERT_NE(at, plainEvents.end());
        EXPECT_EQ(converter_.Events[at - plainEvents.begin()], track[i]);
    }
    EXPECT_EQ(replaced, 5u);
}

TEST_F(XFConvert, NoStyleMessageChangesNothing) {
    Load(NoStyleMessage());
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        // No extra track in format 1, no replacement in format 0; no karaoke chunk either.
        ExpectSameAsWithout(Options(format, true, true));
        EXPECT_EQ(converter_.MTrk.size(), format == 1 ? 2u : 1u);
        const std::vector<OutputNote> notes =
            converter_.NothingConverted(Options(format, true, true));
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0].message, "XFのスタイルメッセージがありません。");
        EXPECT_EQ(notes[1].message, "XFカラオケチャンクがありません。");
    }
}

TEST_F(XFConvert, EveryKindEmptyTextAndOneTick) {
    Load(EveryKind());
    const Rows seqSpecs = {
        "001|3|000 @SEQ_SPEC 43 7B 03 42 05 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 04 03 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 0C 04 05 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 10 00 03 00 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 12 00 00 01 02 02 7F 00 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 05 00 00 0A @EE",
        "001|3|000 @SEQ_SPEC 43 7B 7F 01 02 @EE",
        "001|3|000 @SEQ_SPEC 00 00 41 01 02 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 02 00 @EE",
        "001|3|000 @SEQ_SPEC 43 7B 01 22 08 7F 7F @EE",
    };
    const std::string end = "001|3|000";
    // Format 1: one track per kind, in kind order whatever the order of the messages; a chord
    // with an empty text still gives a text event.
    Expect(Options(1, true, false), "format 1, 9 tracks",
           {Join({Start("Kinds"),
                  {"001|1|000 @SEQ_SPEC 43 7B 01 30 00 7F 7F @EE"},
                  seqSpecs,
                  {"002|1|000 @END"}}),
            Extra("Chord Name", {"001|1|000 @TXT \"\"", "001|3|000 @TXT \"Dbm\""}, end),
            Extra("Rehearsal Mark", {"001|3|000 @MARKER \"Intro\""}, end),
            Extra("Phrase Mark", {"001|3|000 @TXT \"L/3ch/Level:5\""}, end),
            Extra("Max Level8 Phrase Mark", {"001|3|000 @TXT \"Max Level8 Phrase Mark:3\""}, end),
            Extra("Guide Track Flag", {"001|3|000 @TXT \"R:4ch/L:5ch\""}, end),
            Extra("Information Flag for Gt", {"001|3|000 @TXT \"1:1ch/Capo:0\""}, end),
            Extra("Chord Voicing for Gt", {"001|3|000 @TXT \"1ch/1:0,1/2:2,2/3:-,0\""}, end),
            Extra("Fingering Number", {"001|3|000 @TXT \"Single/1ch/C-2,2LKb\""}, end)});
    // Format 0: the messages of one tick keep their order; messages that are no style messages
    // stay sequencer-specific.
    Expect(
        Options(0, true, false), "format 0, 1 tracks",
        {Join({Start("Kinds"),
               {"001|1|000 @TXT \"\"", "001|3|000 @TXT \"L/3ch/Level:5\"",
                "001|3|000 @TXT \"Max Level8 Phrase Mark:3\"", "001|3|000 @TXT \"R:4ch/L:5ch\"",
                "001|3|000 @TXT \"1:1ch/Capo:0\"", "001|3|000 @TXT \"1ch/1:0,1/2:2,2/3:-,0\"",
                "001|3|000 @TXT \"Single/1ch/C-2,2LKb\"", "001|3|000 @SEQ_SPEC 43 7B 7F 01 02 @EE",
                "001|3|000 @SEQ_SPEC 00 00 41 01 02 @EE", "001|3|000 @MARKER \"Intro\"",
                "001|3|000 @TXT \"Dbm\"", "002|1|000 @END"}})});
}

TEST_F(XFConvert, StyleMessagesInsideTheXFChunks) {
    Load(StyleInChunks());
    const Rows t0 =
        Join({Start("Chunks"), {"001|1|000 @SEQ_SPEC 43 7B 01 31 00 7F 7F @EE", "002|1|000 @END"}});
    // Format 1: the chunks' messages become text events of the extra tracks, in song order
    // (the karaoke chunk before the information chunk at one tick); the chunks stay as they are.
    Expect(
        Options(1, true, false), "format 1, 3 tracks",
        {t0, Extra("Chord Name", {"001|1|000 @TXT \"C\"", "001|3|000 @TXT \"Dbm\""}, "001|3|000"),
         Extra("Rehearsal Mark", {"001|3|000 @MARKER \"A'\""}, "001|3|000")});
    // Format 0: the chunks are no part of the track and keep their messages.
    Expect(Options(0, true, false), "format 0, 1 tracks",
           {Join({Start("Chunks"), {"001|1|000 @TXT \"C\"", "002|1|000 @END"}})});
}

TEST_F(XFConvert, Format0SongWithTwoTracksReplacesInTheFirstOnly) {
    TimedTrack t0 = Conductor("First"), t1;
    t0.SeqSpec(0, kChordC).End(1920);
    t1.SeqSpec(0, kChordG7).End(1920);
    Load(XFSong(0, {t0, t1}));
    Expect(Options(0, true, false), "format 0, 2 tracks",
           {Join({Start("First"), {"001|1|000 @TXT \"C\"", "002|1|000 @END"}}),
            {"001|1|000 @SEQ_SPEC 43 7B 01 35 13 7F 7F @EE", "002|1|000 @END"}});
}

// ------------------------------------------------------------ karaoke lyrics to lyric events

const Rows kKaraokeT0 =
    Join({Start("Karaoke"), {"002|1|000 @SEQ_SPEC 43 7B 01 35 13 7F 7F @EE", "005|1|000 @END"}});
const Rows kVocal = {"001|1|000 @SEQ_NAME \"Vocal\"", "002|1|000 NOTE", "002|2|000 NOTE",
                     "005|1|000 @END"};

// The merged track of the karaoke song with its lyrics; chord: the row of the G7 message.
Rows KaraokeMerged(const std::string& chord) {
    return Join({Start("Karaoke"),
                 {"001|1|000 @SEQ_NAME \"Vocal\"", kLyrics[0], chord, "002|1|000 NOTE", kLyrics[1],
                  kLyrics[2], "002|2|000 NOTE"},
                 Rows(kLyrics.begin() + 3, kLyrics.end()),
                 {"006|1|000 @END"}});
}

TEST_F(XFConvert, LyricsFormat1) {
    Load(Karaoke());
    // The last track is "Lyric": its name at 001|1|000, one lyric per usable karaoke lyric at
    // its time (marks alone, the text and the marker left out), its end at the last lyric, after
    // the end of every other track.
    Expect(Options(1, false, true), "format 1, 3 tracks",
           {kKaraokeT0, kVocal, Extra("Lyric", kLyrics, "006|1|000")});
    EXPECT_EQ(converter_.LyricsExtracted, kLyrics.size());
    EXPECT_EQ(converter_.MTrk.back()->SeqName, "Lyric");
    // The lyrics are in the extra track only.
    EXPECT_EQ(converter_.WorkingEvents(), gEvents);
}

TEST_F(XFConvert, LyricsFormat0) {
    Load(Karaoke());
    // Each lyric at its time, before every other event of its tick, two lyrics of one tick in
    // the chunk's order; the track ends at the last lyric, after every track's end.
    Expect(Options(0, false, true), "format 0, 1 tracks",
           {KaraokeMerged("002|1|000 @SEQ_SPEC 43 7B 01 35 13 7F 7F @EE")});
    // The working list was sorted again, the lyrics with their short keys.
    const std::vector<SortKey> keys = test::Keys(converter_.SortOrder);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    size_t lyrics = 0;
    const EventList working = converter_.WorkingEvents();
    for (size_t i = 0; i < working.size(); ++i) {
        const EventPtr e = working[i];
        if (std::find(gEvents.begin(), gEvents.end(), e) != gEvents.end()) continue;
        ++lyrics;
        EXPECT_EQ(e->Type2, 0x05);
        EXPECT_EQ(e->TrackNumber, 0);
        EXPECT_EQ(converter_.SortOrder[i], SortKey::TimeOnly(e->Time));
    }
    EXPECT_EQ(lyrics, kLyrics.size());
}

TEST_F(XFConvert, BothOptionsTogether) {
    Load(Karaoke());
    // Format 1: the style tracks first, then "Lyric".
    Expect(Options(1, true, true), "format 1, 4 tracks",
           {kKaraokeT0, kVocal, Extra("Chord Name", {"002|1|000 @TXT \"G7\""}, "002|1|000"),
            Extra("Lyric", kLyrics, "006|1|000")});
    Expect(Options(0, true, true), "format 0, 1 tracks", {KaraokeMerged("002|1|000 @TXT \"G7\"")});
}

TEST_F(XFConvert, Format0SongKeepsItsTrackAndMovesItsEnd) {
    Load(Karaoke(0));
    // KeepTrack: the lyrics go into the one track, whose own end (tick 7680) gives way to one at
    // the last lyric.
    Expect(Options(0, true, true), "format 0, 1 tracks",
           {Join({Start("Karaoke"),
                  {kLyrics[0], "002|1|000 @TXT \"G7\"", "002|1|000 NOTE", kLyrics[1], kLyrics[2],
                   "002|2|000 NOTE"},
                  Rows(kLyrics.begin() + 3, kLyrics.end()),
                  {"006|1|000 @END"}})});
    const EventPtr ownEnd = gMTrk[0]->Events.back();
    const auto& track = converter_.MTrk[0]->Events;
    EXPECT_EQ(std::find(track.begin(), track.end(), ownEnd), track.end());
    // Format 1 rebuilds it by channel; the lyrics and chords follow in their tracks.
    Expect(Options(1, true, true, true), "format 1, 4 tracks",
           {Join({Start("Karaoke"),
                  {"002|1|000 @SEQ_SPEC 43 7B 01 35 13 7F 7F @EE", "005|1|000 @END"}}),
            {"002|1|000 NOTE", "002|2|000 NOTE", "005|1|000 @END"},
            Extra("Chord Name", {"002|1|000 @TXT \"G7\""}, "002|1|000"),
            Extra("Lyric", kLyrics, "006|1|000")});
}

TEST_F(XFConvert, LyricsOfMarksOnly) {
    Load(MarksOnly());
    const Rows t0 = Join({Start("Marks"), {"002|1|000 @END"}});
    // Format 1: the "Lyric" track stays with its name and an end at tick 0.
    Expect(Options(1, false, true), "format 1, 2 tracks", {t0, Extra("Lyric", {}, "001|1|000")});
    EXPECT_EQ(converter_.MTrk.back()->Events.back()->Time, 0);
    EXPECT_TRUE(converter_.NothingConverted(Options(1, false, true)).empty());
    // Format 0: nothing to add.
    ExpectSameAsWithout(Options(0, false, true));
    const std::vector<OutputNote> notes = converter_.NothingConverted(Options(0, false, true));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "XFカラオケチャンクに歌詞がありません。");
}

// Where a style message is only in a chunk, format 0 has nothing to replace.
TEST_F(XFConvert, NoteForStyleMessagesOutsideTheTrack) {
    TimedTrack t0 = Conductor("Chunk only");
    t0.End(1920);
    TimedTrack info;
    info.SeqSpec(0, kChordC).End(0);
    Load(XFSong(1, {t0}, info.Body()));
    ExpectSameAsWithout(Options(0, true, false));
    const std::vector<OutputNote> notes = converter_.NothingConverted(Options(0, true, false));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].message, "書き出すトラックにXFのスタイルメッセージがありません。");
    Write(Options(1, true, false));
    EXPECT_TRUE(converter_.NothingConverted(Options(1, true, false)).empty());
}

// ------------------------------------------------------------ the text of a lyric

TEST_F(XFConvert, LyricText) {
    const struct {
        const char* name;
        std::string data;
        std::string text;  // empty: not extracted
    } cases[] = {
        {"every mark a blank", "a^b/c%d<e>f", "a b c d e f"},
        {"a syllable between marks", "/ka^", "ka"},
        {"a caret between syllables", "ka^ra", "ka ra"},
        {"a mark alone", "^", ""},
        {"marks and blanks only", "/ ^ %<>", ""},
        {"yen caret", "\\^", "^"},
        {"every mark after a yen sign", "\\^\\/\\%\\<\\>", "^/%<>"},
        {"yen before a letter stays", "\\a", "\\a"},
        {"yen signs from the left", "\\\\/", "\\/"},
        {"a yen sign last", "ka\\", "ka\\"},
        {"only blanks are trimmed", "^\tka\t^", "\tka\t"},
        {"Shift_JIS full-width space stays", FromHex("81 40 61 5E"), FromHex("81 40 61")},
        {"Shift_JIS trail 5E is no caret", FromHex("83 5E 5E"), FromHex("83 5E")},
        {"Shift_JIS trail 5C is no yen", FromHex("95 5C 2F 61"), FromHex("95 5C 20 61")},
        {"Shift_JIS trail 5C before a caret", FromHex("83 5C 5E"), FromHex("83 5C")},
        {"Shift_JIS yen escape", FromHex("82 A0 5C 2F"), FromHex("82 A0 2F")},
        {"a lead byte before a mark is one byte", FromHex("81 2F 61"), FromHex("81 20 61")},
        {"a lead byte before 7F is one byte", FromHex("82 7F 5E"), FromHex("82 7F")},
        {"a lead byte last", FromHex("61 88"), FromHex("61 88")},
        {"half-width katakana", FromHex("B1 5E B2"), FromHex("B1 20 B2")},
        {"UTF-8: yen sign C2 A5", "\xE3\x81\x82\xC2\xA5/", "\xE3\x81\x82/"},
        {"UTF-8: 5C is a backslash", "\xE3\x81\x82\\^", "\xE3\x81\x82\\"},
        {"UTF-8: yen before a letter",
         "\xC2\xA5"
         "A^",
         "\xC2\xA5"
         "A"},
        {"UTF-8: four-byte character", "^\xF0\x9F\x8E\xB5/", "\xF0\x9F\x8E\xB5"},
        {"overlong form is Shift_JIS", FromHex("C0 AF 5C 2F"), FromHex("C0 AF 2F")},
        {"surrogate is Shift_JIS", FromHex("ED A0 80 5C 2F"), FromHex("ED A0 80 2F")},
        {"above U+10FFFF is Shift_JIS", FromHex("F4 90 80 80 5C 5E"), FromHex("F4 90 80 80 5E")},
        {"cut UTF-8 is Shift_JIS", FromHex("E3 81 5C 2F"), FromHex("E3 81 2F")},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventMetaLyric lyric;
        lyric.SetData(c.data);
        std::string text = "before";
        EXPECT_EQ(lyric.XFExportLyric(text), !c.text.empty());
        EXPECT_EQ(text, c.text);
    }
    // Other events answer false and leave the text alone.
    EventMetaText other;
    other.SetData("la");
    std::string text = "kept";
    EXPECT_FALSE(other.XFExportLyric(text));
    EXPECT_EQ(text, "kept");
}

// ------------------------------------------------------------ the pipeline

// Writing one song again with other options gives what a first write with those options gives,
// and the song itself is never changed.
TEST_F(XFConvert, WritingTwiceGivesIndependentResults) {
    Load(Karaoke());
    auto snapshot = [this] {
        std::vector<std::string> s;
        for (const EventPtr& e : gEvents) {
            std::string data;
            if (auto* meta = dynamic_cast<const EventMeta*>(e)) data = meta->Data;
            s.push_back(std::to_string(e->Time) + " " + e->TimeString(song_) + " " +
                        std::to_string(e->TrackNumber) + " " + std::to_string(e->Channel) + " " +
                        std::to_string(e->SortOrder) + " " + std::to_string(e->Type2) + " " + data);
        }
        for (const TrackPtr& t : gMTrk)
            s.push_back(std::to_string(t->Events.size()) + " " + t->SeqName);
        s.push_back(std::to_string(gXFKM->Events.size()));
        return s;
    };
    const auto before = snapshot();
    const EventList events = gEvents;
    const std::vector<SortKey> keys = test::Keys(gSortOrder);
    const EventList karaoke = gXFKM->Events;

    const std::vector<WriteOptions> choices = {
        Options(0, true, true),  Options(1, true, true),  Options(0, false, false),
        Options(1, false, true), Options(0, true, false), Options(1, true, false, true),
        Options(0, false, true), Options(1, false, false)};
    std::vector<Written> first;
    for (const WriteOptions& o : choices)
        first.push_back(Write(o));
    for (size_t i = choices.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        const Written again = Write(choices[i]);
        EXPECT_EQ(again.smf, first[i].smf);
        EXPECT_EQ(again.slg, first[i].slg);
    }
    for (size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_NE(first[i].smf, first[i + 1].smf) << i;
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(gEvents, events);
    EXPECT_EQ(test::Keys(gSortOrder), keys);
    EXPECT_EQ(gXFKM->Events, karaoke);
}

// Each XF step runs for exactly the options and formats of the pipeline table.
TEST_F(XFConvert, PipelineTable) {
    for (int songFormat : {1, 2}) {
        Load(songFormat == 1 ? Karaoke() : [] {
            std::string song = Karaoke();
            song[9] = 2;  // the same tracks as format 2
            return song;
        }());
        for (int format : {-1, 0, 1})
            for (bool xfsm : {false, true})
                for (bool lyric : {false, true})
                    for (bool rebuild : {false, true}) {
                        if (format != 1 && rebuild) continue;
                        SCOPED_TRACE(::testing::Message()
                                     << "song " << songFormat << " format " << format << " xfsm "
                                     << xfsm << " lyric " << lyric << " rebuild " << rebuild);
                        ASSERT_TRUE(Prepare(Options(format, xfsm, lyric, rebuild)));
                        const bool f0 = format == 0, f1 = format == 1;
                        std::vector<std::string> names;
                        for (const TrackPtr& t : converter_.MTrk)
                            names.push_back(t->SeqName);
                        const bool chordTrack =
                            std::count(names.begin(), names.end(), "Chord Name");
                        const bool lyricTrack = std::count(names.begin(), names.end(), "Lyric");
                        EXPECT_EQ(chordTrack, xfsm && f1);   // XFAppendSM
                        EXPECT_EQ(lyricTrack, lyric && f1);  // XFAppendLyric
                        const EventList working = converter_.WorkingEvents();
                        const bool lyricsInList =
                            std::any_of(working.begin(), working.end(), [](const EventPtr& e) {
                                return e->Type2 == 0x05 && e->TrackNumber == 0;
                            });
                        EXPECT_EQ(lyricsInList, lyric && f0);  // XFAppend0Lyric
                        bool replaced = false;
                        for (const EventPtr& e : converter_.MTrk[0]->Events)
                            replaced = replaced || (e->Type2 == 0x01 && e->TrackNumber == 0);
                        EXPECT_EQ(replaced, xfsm && f0);  // XFReplaceSM
                        EXPECT_EQ(converter_.MThd->Format, f0                ? 0
                                                           : (f1 && rebuild) ? 1
                                                                             : songFormat);
                        EXPECT_EQ(converter_.MThd->NumOfTracks,
                                  static_cast<int32_t>(converter_.MTrk.size()));
                        for (size_t i = 0; i < converter_.MTrk.size(); ++i)
                            EXPECT_EQ(converter_.MTrk[i]->TrackNumber, static_cast<int32_t>(i));
                    }
        song_.Clear();
    }
}

// ------------------------------------------------------------ ResolveOutput

TEST_F(XFConvert, ResolveOutputDecidesForTheSong) {
    const struct {
        int song;
        int format;
        bool byChannel;
        bool xf;
        int outFormat;  // -2: refused
        bool reConstruct;
    } cases[] = {
        // format 0 song
        {0, -1, false, false, 0, false},
        {0, -1, true, false, 1, true},
        {0, 0, false, true, 0, false},
        {0, 0, true, false, -2, false},
        {0, 1, false, true, 1, true},  // always rebuilt by channel
        {0, 1, true, false, 1, true},
        // format 1 song
        {1, -1, false, true, 1, false},
        {1, -1, true, false, 1, true},
        {1, 0, false, true, 0, false},
        {1, 0, true, false, -2, false},
        {1, 1, false, false, 1, false},
        {1, 1, true, true, 1, true},
        // format 2 song
        {2, -1, false, false, -1, false},  // keeps its tracks
        {2, -1, false, true, -2, false},   // XF conversions need format 0 or 1
        {2, -1, true, true, 1, true},
        {2, 0, false, true, 0, false},  // merged by time
        {2, 0, true, false, -2, false},
        {2, 1, false, false, -2, false},  // would stay format 2
        {2, 1, true, true, 1, true},
        // no format but 0 and 1
        {1, 2, false, false, -2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "song " << c.song << " format " << c.format
                                          << " by channel " << c.byChannel << " xf " << c.xf);
        gMThd = std::make_shared<ChunkMThd>(6, c.song, 1, 480);
        OutputRequest request;
        request.fileType = WriteOptions::FileType::SLG;
        request.format = c.format;
        request.byChannel = c.byChannel;
        request.xfText = request.lyrics = c.xf;
        WriteOptions options;
        options.format = 7;
        std::string why = "stale";
        const bool ok = ResolveOutput(song_, request, options, why);
        EXPECT_EQ(ok, c.outFormat != -2);
        if (ok) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(options.fileType, WriteOptions::FileType::SLG);
            EXPECT_EQ(options.format, c.outFormat);
            EXPECT_EQ(options.reConstruct, c.reConstruct);
            EXPECT_EQ(options.xfsm, c.xf);
            EXPECT_EQ(options.lyric, c.xf);
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(why.find('\n'), std::string::npos);
            EXPECT_EQ(options.format, 7);  // untouched
        }
    }
    gMThd.reset();
    WriteOptions options;
    std::string why;
    EXPECT_FALSE(ResolveOutput(song_, OutputRequest{}, options, why));
    EXPECT_EQ(why, "曲が読み込まれていません。");
}

}  // namespace

namespace {

// Tens of thousands of style messages, every one replaced in the track and in the working list
// (the benchmark shows that this stays one pass).
TEST_F(XFConvert, ReplacingManyStyleMessages) {
    const uint32_t count = 60000;
    TimedTrack t0 = Conductor("Many");
    for (uint32_t i = 0; i < count; ++i)
        t0.SeqSpec(i * 120, i % 2 == 0 ? kChordG7 : kRehearsalIntro);
    t0.End(count * 120);
    Load(XFSong(1, {t0, Piano({0, 1920}, 3840)}));
    ASSERT_TRUE(Prepare(Options(0, false, false)));
    converter_.XFReplaceSM(0);
    EXPECT_EQ(converter_.StyleMessagesConverted, count);
    // Every message is replaced in the track and in the working list, in place.
    size_t texts = 0, markers = 0;
    const EventList working = converter_.WorkingEvents();
    for (size_t i = 0; i < working.size(); ++i) {
        const EventType& e = *working[i];
        int32_t kind = 0;
        std::string text;
        ASSERT_FALSE(e.XFExportSM(kind, text, 0)) << i;
        texts += e.Type2 == 0x01;
        markers += e.Type2 == 0x06;
    }
    EXPECT_EQ(texts, count / 2);
    EXPECT_EQ(markers, count / 2);
}

}  // namespace
