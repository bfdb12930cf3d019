// The SLG line of every event class, byte for byte, and reading a line's fields back.
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "TestSupport.h"
#include "model/Events.h"
#include "model/MusicalTime.h"
#include "model/Utility.h"
#include "vocabulary/MusicNote.h"

namespace {

using test::Bytes;

// The time text of every event these helpers make, since At leaves each one at the first tick.
constexpr const char* kTime = "001|1|000";

// Short name so the byte tables read as hex pairs; "01 02" becomes the two bytes 0x01 0x02.
std::string H(const std::string& hex) {
    return test::FromHex(hex);
}

// The bytes 01, 02, ... n.
std::string Counting(int n) {
    // Used for raw lines whose wrapping depends only on the byte count. Counting(16) ends in 0x10,
    // so its second line shows "$10".
    std::string data;
    for (int i = 1; i <= n; ++i)
        data += static_cast<char>(i);
    return data;
}

// An event at the first tick; its time text is "001|1|000".
template <class T>
T* At(int32_t channel = -1) {
    // The default channel of -1 serves events that carry no channel, such as meta and system
    // exclusive events.
    auto e = test::Make<T>();
    e->Channel = channel;
    return e;
}

// A note whose length is given as text at 480 ticks a beat (the tests' time base).
EventPtr Note(int32_t ch, uint8_t note, uint8_t velocity, const char* duration) {
    // The length is parsed from the same "beats|ticks" text the writer puts out, so "  2|120" is 2
    // * 480 + 120 = 1080 ticks.
    auto e = At<EventNoteOn>(ch);
    e->Note = note;
    e->Velocity = velocity;
    e->HasDuration = true;
    e->Duration = MusicalTime::DurationTicks(duration, 480);
    return e;
}
EventPtr Poly(int32_t ch, int32_t note, int32_t pressure) {
    auto e = At<EventPoly>(ch);
    e->Note = note;
    e->Pressure = pressure;
    return e;
}
EventPtr Cont(int32_t ch, int32_t no, int32_t data) {
    auto e = At<EventCont>(ch);
    e->ControlNo = no;
    e->Data = data;
    return e;
}
EventPtr Prog(int32_t ch, int32_t no) {
    auto e = At<EventProg>(ch);
    e->ProgNo = no;
    return e;
}
EventPtr Mono(int32_t ch, int32_t pressure) {
    auto e = At<EventMono>(ch);
    e->Pressure = pressure;
    return e;
}
EventPtr Pitch(int32_t ch, uint8_t lsb, uint8_t msb) {
    auto e = At<EventPitch>(ch);
    e->LSB = lsb;
    e->MSB = msb;
    return e;
}
template <class T>
EventPtr Meta(const std::string& data) {
    auto e = At<T>();
    e->SetData(data);
    return e;
}
// An unknown meta event takes its type byte when made, and the raw line writes that type in
// decimal after @META: 0x60 as 96, 0x08 as 8.
EventPtr Unknown(uint8_t type, const std::string& data) {
    auto e = test::Make<EventMetaUnknown>(type);
    e->SetData(data);
    return e;
}
// System exclusive events hold Data and Length separately, so both are set here, with Length as
// the byte count.
template <class T>
EventPtr SysEx(const std::string& data) {
    auto e = At<T>();
    e->Data = data;
    e->Length = static_cast<int32_t>(data.size());
    return e;
}

// The bytes an event carries, whichever of the two byte-string classes it is.
std::string DataOf(const EventType& e) {
    // Meta and system exclusive events are separate classes, each with its own Data, so the cast
    // picks which to read. An event of neither kind fails the test and gives empty bytes.
    if (auto m = dynamic_cast<const EventMeta*>(&e)) return m->Data;
    if (auto s = dynamic_cast<const EventSysEx*>(&e)) return s->Data;
    ADD_FAILURE() << "event without bytes";
    return {};
}
// -1 marks an event without a byte string. Unlike DataOf, this adds no failure.
int32_t LengthOf(const EventType& e) {
    if (auto m = dynamic_cast<const EventMeta*>(&e)) return m->Length;
    if (auto s = dynamic_cast<const EventSysEx*>(&e)) return s->Length;
    return -1;
}

// The fields of each line of a written text as the line reader hands them on: split at tabs,
// comment fields dropped, blanks trimmed.
std::vector<std::vector<std::string>> LineFields(const std::string& text) {
    // A field counts as a comment only when its first character before trimming is ';'. For
    // example, "001|1|000\t@TEMPO\t120\t;x" gives {"001|1|000", "@TEMPO", "120"}.
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : Utility::Split(text, '\n')) {
        std::vector<std::string> fields;
        for (const std::string& field : Utility::Split(line, '\t')) {
            if (!field.empty() && field[0] == ';') continue;
            fields.emplace_back(Utility::TrimBlanks(field));
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// The first event that a line gives when a document holding it is read.
EventPtr ReadThroughDocument(Converter& converter, const std::string& line) {
    // One header and one track surround the line, so the line's event is the first of gMTrk[0].
    // Events.at throws if the line produced no event.
    converter.song.gF = "line.slg";
    EXPECT_TRUE(converter.ReadBytes("%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n" +
                                    line + "\n@END\n"));
    return converter.song.gMTrk.at(0)->Events.at(0);
}

// what names the case for SCOPED_TRACE, and line is the exact expected text; an empty line means
// the event writes nothing.
struct LineCase {
    const char* what;
    EventPtr event;
    std::string line;
};

// Both MakeSLGString and MakeBrowserString are compared with the same line, so this suits only
// single-line cases; the wrapped raw cases are checked separately.
void ExpectLines(const Song& song, const SlgSettings& settings,
                 const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.event->MakeSLGString(song, settings), c.line);
        // The browser shows these events exactly as the document does.
        EXPECT_EQ(c.event->MakeBrowserString(song, settings), c.line);
    }
}

class SlgLineTest : public test::SongTest {
protected:
    // gTimeBase is set after SongTest::SetUp so the base setup cannot overwrite it; the duration
    // texts in these tests are read at 480 ticks a beat.
    void SetUp() override {
        SongTest::SetUp();
        gTimeBase = 480;
    }
};

// ---------------------------------------------------------------- channel lines

TEST_F(SlgLineTest, ChannelLines) {
    // Channels 0 to 15 are written as 1 to 16, right-aligned to two places. Note 60 is C3 with the
    // default centre C, so 78 = 60 + 18 is F#4. Values are right-aligned to three places but never
    // cut, as poly 1000 shows. A velocity 0 note and a note-off give no line. Control 100 names
    // its data 0, 1 and 127, and control numbers outside 0 to 127 get no comment. Bend is MSB *
    // 128 + LSB - 8192, using the low seven bits of each: 0xFF and 0xC0 give 127 and 64, so 8192 +
    // 127 - 8192 = 127.
    ExpectLines(
        song_, settings_,
        {
            {"note ch 0", Note(0, 60, 100, "  1|000"), "001|1|000\t 1:C3\t100\t  1|000"},
            {"note ch 9", Note(9, 60, 100, "  1|000"), "001|1|000\t10:C3\t100\t  1|000"},
            {"note ch 15, sharp", Note(15, 78, 7, "  0|240"), "001|1|000\t16:F#4\t  7\t  0|240"},
            {"note flat", Note(0, 58, 64, " 12|000"), "001|1|000\t 1:Bb2\t 64\t 12|000"},
            {"note velocity 0", Note(0, 60, 0, "  1|000"), ""},
            {"note-off", At<EventNoteOff>(0), ""},
            {"poly", Poly(0, 64, 5), "001|1|000\t 1:POLY\t 64\t  5"},
            {"poly wide", Poly(1, 127, 1000), "001|1|000\t 2:POLY\t127\t1000"},
            {"RPN LSB 0", Cont(0, 100, 0),
             "001|1|000\t 1:CONT\t100\t  0\t;RPN (LSB)/Pitch bent sensitivity"},
            {"RPN LSB 1", Cont(0, 100, 1), "001|1|000\t 1:CONT\t100\t  1\t;RPN (LSB)/Fine tuning"},
            {"RPN LSB 127", Cont(0, 100, 127), "001|1|000\t 1:CONT\t100\t127\t;RPN (LSB)/PRN Nul"},
            {"RPN LSB 5", Cont(0, 100, 5), "001|1|000\t 1:CONT\t100\t  5\t;RPN (LSB)"},
            {"RPN MSB 0", Cont(0, 101, 0), "001|1|000\t 1:CONT\t101\t  0\t;RPN (MSB)"},
            {"volume", Cont(3, 7, 100), "001|1|000\t 4:CONT\t  7\t100\t;Channel Volume (MSB)"},
            {"last controller", Cont(0, 127, 0), "001|1|000\t 1:CONT\t127\t  0\t;Poly Mode On"},
            {"controller 200", Cont(0, 200, 0), "001|1|000\t 1:CONT\t200\t  0"},
            {"controller -1", Cont(0, -1, 0), "001|1|000\t 1:CONT\t -1\t  0"},
            {"program 0", Prog(0, 0), "001|1|000\t 1:PROG\t  0\t;Acoustic Grand Piano"},
            {"program 128", Prog(0, 128), "001|1|000\t 1:PROG\t128"},
            {"program -1", Prog(0, -1), "001|1|000\t 1:PROG\t -1"},
            {"mono", Mono(0, 64), "001|1|000\t 1:MONO\t 64"},
            {"no bend", Pitch(0, 0, 64), "001|1|000\t 1:~\t    0"},
            {"top bend", Pitch(0, 127, 127), "001|1|000\t 1:~\t 8191"},
            {"bottom bend", Pitch(0, 0, 0), "001|1|000\t 1:~\t-8192"},
            {"bend high bits ignored", Pitch(0, 0xFF, 0xC0), "001|1|000\t 1:~\t  127"},
        });
}

TEST_F(SlgLineTest, NoteNamesFollowCentreC) {
    // pCenterC = 1 moves note names up one octave, so note 60 reads C4 instead of C3.
    settings_.pCenterC = 1;
    EXPECT_EQ(Note(0, 60, 100, "  1|000")->MakeSLGString(song_, settings_),
              "001|1|000\t 1:C4\t100\t  1|000");
}

TEST_F(SlgLineTest, NoCommentDropsTheCommentField) {
    // Only the trailing ';' field goes; the value columns and raw bytes are unchanged.
    settings_.pNoComment = true;
    ExpectLines(
        song_, settings_,
        {
            {"RPN", Cont(0, 100, 0), "001|1|000\t 1:CONT\t100\t  0"},
            {"program", Prog(0, 0), "001|1|000\t 1:PROG\t  0"},
            {"Roland", SysEx<EventF0>(H("41 10 42 12 40 00 7F 00 41 F7")),
             "001|1|000\t@F0 41 10 42 12 40 00 7F 00 41 F7 @EE"},
            {"universal", SysEx<EventF0>(H("7E 7F 09 01 F7")), "001|1|000\t@F0 7E 7F 09 01 F7 @EE"},
            {"XF", Meta<EventMetaSeqSpec>(H("43 7B 01 35 13 7F 7F")),
             "001|1|000\t@SEQ_SPEC 43 7B 01 35 13 7F 7F @EE"},
        });
}

// ---------------------------------------------------------------- meta lines

TEST_F(SlgLineTest, MetaLines) {
    // The sequence number is big-endian, so 01 02 = 258. Tempo is 60000000 divided by the
    // microseconds, truncated: 500001 gives 119.99, written 119. FF FF FF is 16777215, about 3.58,
    // and 60000000 / 3 = 20000000 does not fit in three bytes, so it stays raw. E4 E1 C0 =
    // 15000000 gives exactly 4. The beat denominator is 2 to the power of the second byte; 0x40
    // gives 2^64, beyond the 64-bit range, yet written in full. More than seven sharps or flats,
    // and a channel prefix of 16, become raw @META lines.
    ExpectLines(
        song_, settings_,
        {
            {"text", Meta<EventMetaText>("Hello"), "001|1|000\t@TXT\t\"Hello\""},
            {"copyright", Meta<EventMetaCopyright>("(C) 2001"),
             "001|1|000\t@COPYRIGHT\t\"(C) 2001\""},
            {"sequence name", Meta<EventMetaSeqName>("Piano"), "001|1|000\t@SEQ_NAME\t\"Piano\""},
            {"instrument", Meta<EventMetaInstrument>("Harp"), "001|1|000\t@INSTRUMENT\t\"Harp\""},
            {"lyric", Meta<EventMetaLyric>("Hello"), "001|1|000\t@LYRIC\t\"Hello\""},
            {"marker", Meta<EventMetaMarker>("A"), "001|1|000\t@MARKER\t\"A\""},
            {"cue", Meta<EventMetaCue>("go"), "001|1|000\t@CUE\t\"go\""},
            {"empty text", Meta<EventMetaLyric>(""), "001|1|000\t@LYRIC\t\"\""},
            {"outer blanks", Meta<EventMetaLyric>("  la "), "001|1|000\t@LYRIC\t\"  la \""},
            {"Shift_JIS", Meta<EventMetaLyric>(H("82 A0 82 A2")),
             "001|1|000\t@LYRIC\t\"\x82\xA0\x82\xA2\""},
            {"Shift_JIS trail byte 5C", Meta<EventMetaText>(H("83 5C")),
             "001|1|000\t@TXT\t\"\x83\\\""},
            {"UTF-8", Meta<EventMetaLyric>("\xE3\x81\x82\xE3\x81\x84"),
             "001|1|000\t@LYRIC\t\"\xE3\x81\x82\xE3\x81\x84\""},
            {"sequence number", Meta<EventMetaSeqNo>(Bytes({1, 2})), "001|1|000\t@SEQ_NO\t258"},
            {"largest sequence number", Meta<EventMetaSeqNo>(Bytes({0xFF, 0xFF})),
             "001|1|000\t@SEQ_NO\t65535"},
            {"channel prefix", Meta<EventMetaChPrefix>(Bytes({9})), "001|1|000\t@CH_PREFIX\t9"},
            {"port", Meta<EventMetaMidiPort>(Bytes({1})), "001|1|000\t@MIDI_PORT\t1"},
            {"end of track", Meta<EventMetaEnd>(""), "@END"},
            {"tempo 500000", Meta<EventMetaTempo>(H("07 A1 20")), "001|1|000\t@TEMPO\t120"},
            {"tempo 600000", Meta<EventMetaTempo>(H("09 27 C0")), "001|1|000\t@TEMPO\t100"},
            {"tempo 500001", Meta<EventMetaTempo>(H("07 A1 21")), "001|1|000\t@TEMPO\t119"},
            {"tempo 1", Meta<EventMetaTempo>(H("00 00 01")), "001|1|000\t@TEMPO\t60000000"},
            // Tempos that no whole number of beats per minute gives back within three bytes, and
            // keys without a name, keep their bytes.
            {"slowest tempo with a name", Meta<EventMetaTempo>(H("E4 E1 C0")),
             "001|1|000\t@TEMPO\t4"},
            {"slowest tempo", Meta<EventMetaTempo>(H("FF FF FF")),
             "001|1|000\t@META 81 FF FF FF @EE"},
            {"tempo 0", Meta<EventMetaTempo>(H("00 00 00")), "001|1|000\t@META 81 00 00 00 @EE"},
            {"SMPTE", Meta<EventMetaSMPTE>(H("60 00 00 00 00")), "001|1|000\t@SMPTE\t96 0 0 0 0"},
            {"SMPTE bytes", Meta<EventMetaSMPTE>(H("01 02 03 04 FF")),
             "001|1|000\t@SMPTE\t1 2 3 4 255"},
            {"6/8", Meta<EventMetaBeat>(H("06 03 0C 08")), "001|1|000\t@BEAT\t6/8"},
            {"3/4", Meta<EventMetaBeat>(H("03 02 18 08")), "001|1|000\t@BEAT\t3/4"},
            {"4/1", Meta<EventMetaBeat>(H("04 00 60 08")), "001|1|000\t@BEAT\t4/1"},
            {"denominator 2^63", Meta<EventMetaBeat>(H("04 3F 00 08")),
             "001|1|000\t@BEAT\t4/9223372036854775808"},
            {"denominator 2^64", Meta<EventMetaBeat>(H("04 40 00 08")),
             "001|1|000\t@BEAT\t4/18446744073709551616"},
            {"eight sharps", Meta<EventMetaKey>(H("08 00")), "001|1|000\t@META 89 08 00 @EE"},
            {"eight flats", Meta<EventMetaKey>(H("F8 01")), "001|1|000\t@META 89 F8 01 @EE"},
            {"channel prefix beyond 15", Meta<EventMetaChPrefix>(H("10")),
             "001|1|000\t@META 32 10 @EE"},
        });
}

// By default the end line is only the keyword; pAppendTimeToEnd adds the time column in front of
// it.
TEST_F(SlgLineTest, EndOfTrackCarriesItsTimeOnlyWhenAsked) {
    EventPtr end = Meta<EventMetaEnd>("");
    EXPECT_EQ(end->MakeSLGString(song_, settings_), "@END");
    settings_.pAppendTimeToEnd = true;
    EXPECT_EQ(end->MakeSLGString(song_, settings_), "001|1|000\t@END");
}

// sf counts sharps (positive) or flats (negative), and mi is 0 for major and 1 for minor, matching
// the two data bytes of a key signature.
struct KeyCase {
    int sf;
    int mi;
    const char* name;
};

// Each sf from -7 to 7 in both modes, thirty keys in all; each name must read back to its exact
// bytes.
const KeyCase kKeys[] = {
    {0, 0, "C Major"},   {0, 1, "A Minor"},   {1, 0, "G Major"},   {1, 1, "E Minor"},
    {2, 0, "D Major"},   {2, 1, "B Minor"},   {3, 0, "A Major"},   {3, 1, "F# Minor"},
    {4, 0, "E Major"},   {4, 1, "C# Minor"},  {5, 0, "B Major"},   {5, 1, "G# Minor"},
    {6, 0, "F# Major"},  {6, 1, "D# Minor"},  {7, 0, "C# Major"},  {7, 1, "A# Minor"},
    {-1, 0, "F Major"},  {-1, 1, "D Minor"},  {-2, 0, "Bb Major"}, {-2, 1, "G Minor"},
    {-3, 0, "Eb Major"}, {-3, 1, "C Minor"},  {-4, 0, "Ab Major"}, {-4, 1, "F Minor"},
    {-5, 0, "Db Major"}, {-5, 1, "Bb Minor"}, {-6, 0, "Gb Major"}, {-6, 1, "Gb Minor"},
    {-7, 0, "Cb Major"}, {-7, 1, "Cb Minor"},
};

TEST_F(SlgLineTest, EveryKeyNameIsWrittenAndReadBack) {
    for (const KeyCase& k : kKeys) {
        SCOPED_TRACE(k.name);
        // sf & 0xFF turns a negative count into its two's-complement byte, so -3 becomes 0xFD, as
        // the key event stores it.
        std::string bytes = Bytes({k.sf & 0xFF, k.mi});
        EXPECT_EQ(Meta<EventMetaKey>(bytes)->MakeSLGString(song_, settings_),
                  std::string("001|1|000\t@KEY\t") + k.name);
        EventMetaKey read;
        std::vector<std::string> fields = {kTime, "@KEY", k.name};
        // ReadSLG takes the name from the third field and must yield two bytes, so Length is
        // checked as well as Data.
        read.ReadSLG(fields, song_);
        EXPECT_EQ(read.Data, bytes);
        EXPECT_EQ(read.Length, 2);
    }
    // Any mode byte but 0 is minor.
    EXPECT_EQ(Meta<EventMetaKey>(H("FD 05"))->MakeSLGString(song_, settings_),
              "001|1|000\t@KEY\tC Minor");
    // Writing and reading all thirty keys raises no caution.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SlgLineTest, UnknownKeyNameReadsAsCMajorWithACaution) {
    EventMetaKey read;
    std::vector<std::string> fields = {kTime, "@KEY", "H Major"};
    // A name not in the table reads as 00 00, that is sf 0 and mi 0, and raises one caution
    // instead of failing the read.
    read.ReadSLG(fields, song_);
    EXPECT_EQ(read.Data, H("00 00"));
    EXPECT_EQ(read.Length, 2);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].kind, Message::Kind::Caution);
    EXPECT_EQ(Messages()[0].message, "調の名前が不明です。C Majorとして変換します。");
}

// ---------------------------------------------------------------- raw data lines

const char kBytes15[] = "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
// The second row of bytes, 0x10 to 0x1F; together with kBytes15 it covers Counting(31).
const char kBytes16to31[] = "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F";

// A raw line holds at most 15 bytes after its keyword, then 16 on each "\t$" continuation line: 16
// bytes leave 0x10 alone on a second line, and 32 give 15 + 16 + 1. @EE closes the last line and
// any comment follows it. F0, F7 and SEQ_SPEC bytes get a comment from their leading bytes, such
// as 0x41, or 0x7E and 0x7F followed by sub-IDs. Unknown metas never get one.
std::vector<LineCase> RawCases() {
    const std::string first = std::string("001|1|000\t@META 96 ") + kBytes15;
    return {
        {"15 bytes", Unknown(0x60, Counting(15)), first + " @EE"},
        {"16 bytes", Unknown(0x60, Counting(16)), first + "\n\t$10 @EE"},
        {"31 bytes", Unknown(0x60, Counting(31)), first + "\n\t$" + kBytes16to31 + " @EE"},
        {"32 bytes", Unknown(0x60, Counting(32)), first + "\n\t$" + kBytes16to31 + "\n\t$20 @EE"},
        {"one-digit type", Unknown(0x08, H("00 7E FF")), "001|1|000\t@META 8 00 7E FF @EE"},
        {"F0 without bytes", SysEx<EventF0>(""), "001|1|000\t@F0 @EE"},
        {"F7 without bytes", SysEx<EventF7>(""), "001|1|000\t@F7 @EE"},
        {"sequencer-specific without bytes", Meta<EventMetaSeqSpec>(""),
         "001|1|000\t@SEQ_SPEC @EE"},
        {"meta without bytes", Unknown(0x60, ""), "001|1|000\t@META 96 @EE"},
        {"Roland reset", SysEx<EventF0>(H("41 10 42 12 40 00 7F 00 41 F7")),
         "001|1|000\t@F0 41 10 42 12 40 00 7F 00 41 F7 @EE\t;Roland Corporation"},
        {"GM system on", SysEx<EventF0>(H("7E 7F 09 01 F7")),
         "001|1|000\t@F0 7E 7F 09 01 F7 @EE\t;General MIDI System On"},
        {"universal by sub-ID 1", SysEx<EventF0>(H("7E 00 7C 00")),
         "001|1|000\t@F0 7E 00 7C 00 @EE\t;Wait"},
        {"universal without a row", SysEx<EventF0>(H("7E 7F 03")), "001|1|000\t@F0 7E 7F 03 @EE"},
        {"real-time", SysEx<EventF0>(H("7F 7F 04 01 00 7F F7")),
         "001|1|000\t@F0 7F 7F 04 01 00 7F F7 @EE\t;Master Volume"},
        {"real-time without a row", SysEx<EventF0>(H("7F 7F 7A 00 F7")),
         "001|1|000\t@F0 7F 7F 7A 00 F7 @EE"},
        {"maker without a row", SysEx<EventF0>(H("45 01 F7")),
         "001|1|000\t@F0 45 01 F7 @EE\t;Unknown"},
        {"three-byte maker ID", SysEx<EventF0>(H("00 20 29 01 F7")),
         "001|1|000\t@F0 00 20 29 01 F7 @EE\t;Other"},
        {"Yamaha packet", SysEx<EventF7>(H("43 10 4C 00 00 7E 00 F7")),
         "001|1|000\t@F7 43 10 4C 00 00 7E 00 F7 @EE\t;YAMAHA"},
        {"XF chord", Meta<EventMetaSeqSpec>(H("43 7B 01 35 13 7F 7F")),
         "001|1|000\t@SEQ_SPEC 43 7B 01 35 13 7F 7F @EE\t;YAMAHA/XF:CN/G7"},
        {"meta never commented", Unknown(0x60, H("41 10 F7")), "001|1|000\t@META 96 41 10 F7 @EE"},
        {"meta with Yamaha bytes", Unknown(0x60, H("43 7B 01 35 13 7F 7F")),
         "001|1|000\t@META 96 43 7B 01 35 13 7F 7F @EE"},
        {"comment after the last line", SysEx<EventF0>("\x41" + Counting(15)),
         "001|1|000\t@F0 41 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E\n\t$0F @EE"
         "\t;Roland Corporation"},
        // The version digits are raw bytes of the message: a tab and a line feed here.
        {"comment without tab or line end", Meta<EventMetaSeqSpec>(H("43 7B 00 58 46 09 0A")),
         "001|1|000\t@SEQ_SPEC 43 7B 00 58 46 09 0A @EE\t;YAMAHA/XF:V/Version: . "},
    };
}

// Only MakeSLGString is checked, because the browser string keeps all bytes on one line and so
// differs from the wrapped document text.
TEST_F(SlgLineTest, RawDataLines) {
    for (const LineCase& c : RawCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.event->MakeSLGString(song_, settings_), c.line);
    }
}

// A text that cannot stand between double quotes is written as raw bytes of its meta type.
std::vector<LineCase> RawTextCases() {
    // A text holding CR, LF, tab or a double quote is written raw under its meta type in decimal,
    // such as 5 for a lyric. Its comment shows each CR, LF and tab as one space, so "\r\n" gives
    // two spaces, while quotes stay.
    return {
        {"lyric with CR", Meta<EventMetaLyric>("H\ri"), "001|1|000\t@META 5 48 0D 69 @EE\t;H i"},
        {"text with tab", Meta<EventMetaText>("a\tb"), "001|1|000\t@META 1 61 09 62 @EE\t;a b"},
        {"copyright with LF", Meta<EventMetaCopyright>("a\nb"),
         "001|1|000\t@META 2 61 0A 62 @EE\t;a b"},
        {"name with quote", Meta<EventMetaSeqName>("\""), "001|1|000\t@META 3 22 @EE\t;\""},
        {"instrument", Meta<EventMetaInstrument>("\r\n"), "001|1|000\t@META 4 0D 0A @EE\t;  "},
        {"marker", Meta<EventMetaMarker>("\"A\""), "001|1|000\t@META 6 22 41 22 @EE\t;\"A\""},
        {"cue", Meta<EventMetaCue>("x\t"), "001|1|000\t@META 7 78 09 @EE\t;x "},
        {"Yamaha first byte", Meta<EventMetaText>("C\""), "001|1|000\t@META 1 43 22 @EE\t;C\""},
        {"long lyric", Meta<EventMetaLyric>("abcdefgh\nijklmnopq"),
         "001|1|000\t@META 5 61 62 63 64 65 66 67 68 0A 69 6A 6B 6C 6D 6E\n\t$6F 70 71 @EE"
         "\t;abcdefgh ijklmnopq"},
    };
}

TEST_F(SlgLineTest, TextThatCannotBeQuotedIsWrittenAsRawBytes) {
    for (const LineCase& c : RawTextCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.event->MakeSLGString(song_, settings_), c.line);
    }
    // The browser line carries all 18 bytes without a "\n\t$" break, yet has the same comment.
    EXPECT_EQ(Meta<EventMetaLyric>("abcdefgh\nijklmnopq")->MakeBrowserString(song_, settings_),
              "001|1|000\t@META 5 61 62 63 64 65 66 67 68 0A 69 6A 6B 6C 6D 6E 6F 70 71 @EE"
              "\t;abcdefgh ijklmnopq");
    EXPECT_EQ(Meta<EventMetaLyric>("H\ri")->MakeBrowserString(song_, settings_),
              "001|1|000\t@META 5 48 0D 69 @EE\t;H i");
}

// Each raw line is read through a full document. Class, Type2, bytes and Length must match, and
// writing the read event again must give back the line, so wrapping, @EE and comments survive a
// round trip.
TEST_F(SlgLineTest, RawLinesReadBackToTheSameBytes) {
    std::vector<LineCase> cases = RawCases();
    for (LineCase& c : RawTextCases())
        cases.push_back(std::move(c));
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = c.event->MakeSLGString(song_, settings_);
        ASSERT_TRUE(converter_.ReadBytes(
            "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n" + line + "\n@END\n"));
        const EventType& read = *gMTrk.at(0)->Events.at(0);
        // Comparing type names shows a raw text line comes back as its own text class, such as a
        // lyric for @META 5, rather than as an unknown meta.
        EXPECT_EQ(typeid(read).name(), typeid(*c.event).name());
        EXPECT_EQ(read.Type2, c.event->Type2);
        EXPECT_EQ(DataOf(read), DataOf(*c.event));
        // Length is compared with the byte count, not the written event's Length, so the reader
        // must set Length on its own.
        EXPECT_EQ(LengthOf(read), static_cast<int32_t>(DataOf(*c.event).size()));
        // Written again, the event gives the same lines.
        EXPECT_EQ(read.MakeSLGString(song_, settings_), c.line);
    }
}

// ReadSLG2 reads the second field together with the bytes read so far. An "@" keyword starts fresh
// and drops current, while "$" appends to it. The @META type number is skipped, @EE is optional,
// runs of blanks are ignored, a pair that is not hex such as "ZZ" becomes 00, and a keyword alone
// gives no bytes.
TEST_F(SlgLineTest, ReadSLG2) {
    struct Case {
        const char* field;
        std::string current;
        std::string bytes;
    } const cases[] = {
        {"@META 96 01 02 @EE", "", H("01 02")},
        {"@META 5 48 0D 69 @EE", "", H("48 0D 69")},
        {"@META 8 7F @EE", "", H("7F")},
        {"@META 126 00 01 @EE", "", H("00 01")},
        {"@F0 41 10 42 @EE", "", H("41 10 42")},
        {"@SEQ_SPEC 43 7B 01 35 13 7F 7F @EE", "", H("43 7B 01 35 13 7F 7F")},
        {"$10 11 @EE", H("AB"), H("AB 10 11")},
        {"$  10 @EE", H("AB"), H("AB 10")},
        {"$10 11", H("AB"), H("AB 10 11")},
        {"@F0 01 @EE", H("AB"), H("01")},
        {"@F0 41 ZZ 7F @EE", "", H("41 00 7F")},
        {"@F0  41   10  @EE", "", H("41 10")},
        {"@F0 41 10", "", H("41 10")},
        {"@F0 @EE", "", ""},
        {"@F0", "", ""},
        {"@META 96", "", ""},
    };
    // A single event serves every case, since the result depends only on the fields and current
    // passed in.
    EventF0 event;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(event.ReadSLG2({kTime, c.field}, c.current), c.bytes);
    }
}

// ---------------------------------------------------------------- reading values back

// A song with one track at 480 ticks per quarter note, for the classes whose reading touches
// the track being read or the beat map.
class SlgReadTest : public test::SongTest {
protected:
    // One empty track is added after the base setup, so reading has a gMTrk[0] to place note-offs,
    // names and channels into.
    void SetUp() override {
        SongTest::SetUp();
        gTimeBase = 480;
        gMTrk.push_back(std::make_shared<ChunkMTrk>());
    }
    template <class T>
    T* Read(std::vector<std::string> fields, int32_t channel = -1) {
        auto e = test::Make<T>();
        e->SetProperty(0, channel, std::string(kTime), serial_++, song_);
        e->ReadSLG(fields, song_);
        return e;
    }
    ChunkMTrk& Track() { return *gMTrk[0]; }

private:
    int32_t serial_ = 0;
};

// Each class has its own caution text for missing values, always of kind Caution with an empty
// explanation.
TEST_F(SlgReadTest, TooFewFieldsShowTheirCaution) {
    struct Case {
        EventPtr event;
        const char* message;
    } const cases[] = {
        {test::Make<EventPoly>(), "ノートナンバーかプレッシャー値がありません。読み飛ばします。"},
        {test::Make<EventCont>(), "コントロールナンバーかデータ値がありません。"},
        {test::Make<EventProg>(), "プログラム番号がありません。"},
        {test::Make<EventMono>(), "プレッシャー値がありません。"},
        {test::Make<EventPitch>(), "ベンド値がありません。"},
        {test::Make<EventMetaLyric>(), "データがありません。"},
        {test::Make<EventMetaSeqNo>(), "シーケンスナンバーがありません。"},
        {test::Make<EventMetaChPrefix>(), "チャンネルプリフィックス値がありません。"},
        {test::Make<EventMetaMidiPort>(), "ポート番号がありません。"},
        {test::Make<EventMetaTempo>(), "テンポ値がありません。"},
        {test::Make<EventMetaSMPTE>(), "SMTP値がありません。"},
        {test::Make<EventMetaBeat>(), "値がありません。"},
        {test::Make<EventMetaKey>(), "データ値がありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Messages().clear();
        // Poly and control change need four fields, the others three.
        std::vector<std::string> fields = {kTime, "KEYWORD"};
        // Only two fields exist, the time and a keyword, so no value field can be read.
        c.event->ReadSLG(fields, song_);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0],
                  (Message::RecordingSink::Entry{Message::Kind::Caution, c.message, ""}));
    }
    Messages().clear();
    // With three fields a control change still lacks its data, so both values stay 0 and one
    // caution is raised. The empty gBeatMap shows the short time-signature line above added
    // nothing to the beat map.
    auto cont = Read<EventCont>({kTime, "CONT", "7"}, 0);
    EXPECT_EQ(cont->ControlNo, 0);
    EXPECT_EQ(cont->Data, 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(gBeatMap.empty());
}

TEST_F(SlgReadTest, ChannelLinesReadBackToTheSameValues) {
    // The cases cover several channels, the ends of each value range and the centre of the bend
    // range. Pitch(0, 1, 100) is 100 * 128 + 1 - 8192 = 4609.
    const EventPtr written[] = {Poly(0, 64, 5),     Poly(15, 127, 127), Cont(0, 100, 0),
                                Cont(9, 7, 127),    Cont(0, 0, 0),      Prog(0, 0),
                                Prog(0, 127),       Mono(0, 64),        Pitch(0, 0, 64),
                                Pitch(0, 127, 127), Pitch(0, 0, 0),     Pitch(0, 1, 100)};
    for (const EventPtr& e : written) {
        const std::string line = e->MakeSLGString(song_, settings_);
        SCOPED_TRACE(line);
        // Each line is read through a whole document rather than ReadSLG alone, so the document
        // reader must pick the same class from the line.
        EventPtr read = ReadThroughDocument(converter_, line);
        EXPECT_EQ(typeid(*read).name(), typeid(*e).name());
        // Every value is in the line, so the same values give the same line.
        EXPECT_EQ(read->MakeSLGString(song_, settings_), line);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SlgReadTest, PitchBendBeyondFourteenBitsTakesTheNearest) {
    struct Case {
        const char* value;
        uint8_t lsb;
        uint8_t msb;
        bool caution;
    } const cases[] = {{"8191", 127, 127, false}, {"0", 0, 64, false},   {"-8192", 0, 0, false},
                       {"8192", 127, 127, true},  {"-8193", 0, 0, true}, {"1", 1, 64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Messages().clear();
        auto e = Read<EventPitch>({kTime, "~", c.value}, 0);
        EXPECT_EQ(e->LSB, c.lsb);
        EXPECT_EQ(e->MSB, c.msb);
        EXPECT_EQ(Messages().size(), c.caution ? 1u : 0u);
    }
}

TEST_F(SlgReadTest, NoteLineMakesItsNoteOff) {
    // "1|000" is one beat of 480 ticks, so the note-off lands at 0 + 480.
    auto on = Read<EventNoteOn>({kTime, "C3", "100", "1|000"}, 0);
    EXPECT_EQ(on->Note, 60);
    EXPECT_EQ(on->Velocity, 100);
    EXPECT_EQ(on->Duration, 480);
    // The note-off goes into the note's track (the song's list is made from the tracks once the
    // document is read).
    ASSERT_EQ(Track().Events.size(), 1u);
    // The note-off is an EventNote of velocity 0, which writes as an empty line, so a rewritten
    // document shows the note only once.
    auto off = dynamic_cast<EventNote*>(Track().Events[0]);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->Time, 480);
    EXPECT_EQ(off->Note, 60);
    EXPECT_EQ(off->Velocity, 0);
    EXPECT_EQ(off->Channel, 0);
    EXPECT_EQ(off->MakeSLGString(song_, settings_), "");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SlgReadTest, NoteLineWithVelocityZeroStillMakesItsNoteOff) {
    // A velocity of 0 does not stop the note-off; "0|240" places it at tick 240.
    auto on = Read<EventNoteOn>({kTime, "C3", "0", "0|240"}, 0);
    EXPECT_EQ(on->Velocity, 0);
    ASSERT_EQ(Track().Events.size(), 1u);
    EXPECT_EQ(Track().Events[0]->Time, 240);
}

TEST_F(SlgReadTest, NoteLineWithoutValuesKeepsItsNoteOnly) {
    // Without velocity and length the note keeps velocity 0, no note-off is added, and one caution
    // with an explanation is raised.
    auto on = Read<EventNoteOn>({kTime, "C3"}, 0);
    EXPECT_EQ(on->Note, 60);
    EXPECT_EQ(on->Velocity, 0);
    EXPECT_TRUE(Track().Events.empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, "ベロシティー又はデュレーション値がありません。");
    EXPECT_EQ(Messages()[0].explanation, "ノートオフ (ベロシティー0) として読み込みます。");
}

TEST_F(SlgReadTest, NoteNameFields) {
    struct Case {
        const char* name;
        uint8_t note;
    } const cases[] = {{"F#4", 78}, {"Bb2", 58}, {"BB2", 58}, {"C3", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read<EventNoteOn>({kTime, c.name, "1", "0|001"}, 0)->Note, c.note);
    }
}

TEST_F(SlgReadTest, WrittenNoteReadsBack) {
    // "  2|120" is 2 * 480 + 120 = 1080 ticks, the duration checked after reading.
    EventPtr written = Note(0, 78, 90, "  2|120");
    auto read = dynamic_cast<EventNoteOn*>(
        ReadThroughDocument(converter_, written->MakeSLGString(song_, settings_)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Note, 78);
    EXPECT_EQ(read->Velocity, 90);
    EXPECT_EQ(read->Duration, 1080);
}

// With two or more double quotes, the text is what lies between the first two, so "x\"in\"y" gives
// "in" and the rest is dropped. With fewer than two quotes the field is taken whole, so "a\"b"
// keeps its quote. Blanks inside quotes and bytes above 0x7F are kept.
TEST_F(SlgReadTest, TextValueQuoteRules) {
    struct Case {
        const char* value;
        std::string text;
    } const cases[] = {
        {"\"Hello\"", "Hello"}, {"Hello", "Hello"},           {"\"a\"b\"c", "a"},
        {"a\"b", "a\"b"},       {"\"  la \"", "  la "},       {"\"\"", ""},
        {"x\"in\"y", "in"},     {"\"\x82\xA0\"", "\x82\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto e = Read<EventMetaLyric>({kTime, "@LYRIC", c.value});
        EXPECT_EQ(e->Data, c.text);
        EXPECT_EQ(e->Length, static_cast<int32_t>(c.text.size()));
    }
}

// Each written line is split by LineFields, as the document reader hands fields on, and read by a
// new event of the same class. The bytes must come back unchanged; for example, tempo 120 returns
// to 07 A1 20.
TEST_F(SlgReadTest, WrittenMetaLinesReadBackToTheSameBytes) {
    struct Case {
        EventPtr written;
        EventPtr reader;
    } const cases[] = {
        {Meta<EventMetaLyric>("Hello"), test::Make<EventMetaLyric>()},
        {Meta<EventMetaLyric>("  la "), test::Make<EventMetaLyric>()},
        {Meta<EventMetaText>(H("82 A0 82 A2")), test::Make<EventMetaText>()},
        {Meta<EventMetaSeqNo>(H("01 02")), test::Make<EventMetaSeqNo>()},
        {Meta<EventMetaChPrefix>(H("09")), test::Make<EventMetaChPrefix>()},
        {Meta<EventMetaMidiPort>(H("01")), test::Make<EventMetaMidiPort>()},
        {Meta<EventMetaTempo>(H("07 A1 20")), test::Make<EventMetaTempo>()},
        {Meta<EventMetaTempo>(H("09 27 C0")), test::Make<EventMetaTempo>()},
        {Meta<EventMetaSMPTE>(H("60 00 00 00 00")), test::Make<EventMetaSMPTE>()},
        {Meta<EventMetaBeat>(H("06 03 0C 08")), test::Make<EventMetaBeat>()},
        {Meta<EventMetaBeat>(H("03 02 18 08")), test::Make<EventMetaBeat>()},
        {Meta<EventMetaKey>(H("FA 01")), test::Make<EventMetaKey>()},
    };
    for (const Case& c : cases) {
        std::string line = c.written->MakeSLGString(song_, settings_);
        SCOPED_TRACE(line);
        std::vector<std::string> fields = LineFields(line)[0];
        c.reader->SetProperty(0, -1, std::string(kTime), 0, song_);
        c.reader->ReadSLG(fields, song_);
        EXPECT_EQ(DataOf(*c.reader), DataOf(*c.written));
        EXPECT_EQ(LengthOf(*c.reader), LengthOf(*c.written));
    }
    EXPECT_TRUE(Messages().empty());
}

// Tempo bytes are 60000000 / bpm truncated, so 119 gives 504201 rather than the 500001 of the
// writing test. SMPTE fills missing values with 0. The clock byte is 96 divided by the
// denominator: 6/8 gives 12 (0C) and 5/32 gives 3. A denominator of 3 is stored like 4, with
// exponent 2 and 24 clocks, and every case ends in 08.
TEST_F(SlgReadTest, MetaValuesToBytes) {
    struct Case {
        EventPtr event;
        const char* value;
        std::string bytes;
    } const cases[] = {
        {test::Make<EventMetaSeqNo>(), "258", H("01 02")},
        {test::Make<EventMetaSeqNo>(), "65535", H("FF FF")},
        {test::Make<EventMetaMidiPort>(), "1", H("01")},
        {test::Make<EventMetaTempo>(), "120", H("07 A1 20")},
        {test::Make<EventMetaTempo>(), "100", H("09 27 C0")},
        {test::Make<EventMetaTempo>(), "119", H("07 B1 89")},  // 504201
        {test::Make<EventMetaSMPTE>(), "96 0 0 0 0", H("60 00 00 00 00")},
        {test::Make<EventMetaSMPTE>(), "1 2", H("01 02 00 00 00")},
        {test::Make<EventMetaBeat>(), "6/8", H("06 03 0C 08")},
        {test::Make<EventMetaBeat>(), "3/4", H("03 02 18 08")},
        {test::Make<EventMetaBeat>(), "4/3", H("04 02 18 08")},
        {test::Make<EventMetaBeat>(), "2/1", H("02 00 60 08")},
        {test::Make<EventMetaBeat>(), "5/32", H("05 05 03 08")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        c.event->SetProperty(0, -1, std::string(kTime), 0, song_);
        std::vector<std::string> fields = {kTime, "@KEYWORD", c.value};
        c.event->ReadSLG(fields, song_);
        EXPECT_EQ(DataOf(*c.event), c.bytes);
        EXPECT_EQ(LengthOf(*c.event), static_cast<int32_t>(c.bytes.size()));
    }
}

TEST_F(SlgReadTest, TimeSignatureEntersTheBeatMap) {
    // For 6/8 at 480 ticks a quarter, a beat is 480 * 4 / 8 = 240 ticks and a measure is 6 * 240 =
    // 1440.
    auto beat = Read<EventMetaBeat>({kTime, "@BEAT", "6/8"});
    ASSERT_EQ(gBeatMap.size(), 1u);
    // The beat map holds the read event itself, compared by pointer.
    EXPECT_EQ(gBeatMap[0], beat);
    EXPECT_EQ(beat->BeatReso, 240);
    EXPECT_EQ(beat->MeasureReso, 1440);
}

TEST_F(SlgReadTest, FirstSequenceNameNamesTheTrack) {
    // Only the first name sets SeqName. A second name is still read into its own Data but leaves
    // the track's name alone.
    Read<EventMetaSeqName>({kTime, "@SEQ_NAME", "\"Piano\""});
    EXPECT_EQ(Track().SeqName, "Piano");
    auto second = Read<EventMetaSeqName>({kTime, "@SEQ_NAME", "\"Organ\""});
    EXPECT_EQ(second->Data, "Organ");
    EXPECT_EQ(Track().SeqName, "Piano");
}

TEST_F(SlgReadTest, ChannelPrefixSetsTheTrackChannel) {
    // The prefix value sets the event's bytes and Channel, and also the channel of the track being
    // read.
    auto prefix = Read<EventMetaChPrefix>({kTime, "@CH_PREFIX", "9"});
    EXPECT_EQ(prefix->Data, H("09"));
    EXPECT_EQ(prefix->Length, 1);
    EXPECT_EQ(prefix->Channel, 9);
    EXPECT_EQ(Track().Channel, 9);
}

}  // namespace
