// Whole SLG documents written from SMF bytes: skeleton, header and track lines, XF sections.
#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/Utility.h"

namespace {

using test::Bytes;

// Fixture on test::SongTest. Document runs the read, prepare and write steps of an SLG save.
// HasLine checks for one whole line, so a test can check a single line without fixing the rest of
// the document.
class SlgDocumentTest : public test::SongTest {
protected:
    // The document of an SMF as the SLG output writes it.
    std::string Document(const std::string& smf) {
        // EXPECT rather than ASSERT: a failed read or prepare is reported, but SLGText is still
        // called, so the test still shows whatever text results.
        EXPECT_TRUE(ReadBytes(smf));
        WriteOptions options;
        options.fileType = WriteOptions::FileType::SLG;
        EXPECT_TRUE(Prepare(options));
        return SLGText();
    }
    // The document is split at '\n' and each line is compared in full, so only a whole line
    // matches and a fragment of a line is not found.
    static bool HasLine(const std::string& document, const std::string& line) {
        std::vector<std::string> lines = Utility::Split(document, '\n');
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// A conductor track with the tempo and a piano track with one note.
std::string TwoTrackSong() {
    test::Track conductor, piano;
    // Meta type 0x03 is the sequence name and 0x51 the tempo. The three bytes are 500000
    // microseconds per quarter note, which the document writes as tempo 120 (60000000 / 500000).
    conductor.Meta(0, 0x03, "Conductor").Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20})).End();
    // The raw bytes C0 00 are a program change to program 0 on channel 0, written as " 1:PROG".
    // The note-on at tick 0 and note-off at tick 480 become one note line of length "  1|000" at
    // time base 480, and the note-off gets no line of its own.
    piano.Meta(0, 0x03, "Piano").Raw(0, {0xC0, 0}).On(0, 0, 60).Off(480, 0, 60).End();
    return test::Smf(1, 480, {conductor, piano});
}

TEST_F(SlgDocumentTest, WholeDocument) {
    struct Case {
        bool noComment;
        std::string text;
    } const cases[] = {
        {false,
         "%MIDIFILE\n"
         ";Converted by Kadenzo\n"
         ";======================================\n"
         "@MThd\n"
         "@FORMAT\t1\t;Number of Tracks 2\n"
         "@TIMEBASE\t480\n"
         "@END\n"
         ";======================================\n"
         "@MTrk \t1\t;Conductor\n"
         "001|1|000\t@SEQ_NAME\t\"Conductor\"\n"
         "001|1|000\t@TEMPO\t120\n"
         "@END\n"
         ";======================================\n"
         "@MTrk \t2\t;Piano\n"
         "001|1|000\t@SEQ_NAME\t\"Piano\"\n"
         "001|1|000\t 1:PROG\t  0\t;Acoustic Grand Piano\n"
         "001|1|000\t 1:C3\t100\t  1|000\n"
         "@END\n"},
        // Without comments the fixed comment line and the rule lines stay.
        {true,
         "%MIDIFILE\n"
         ";Converted by Kadenzo\n"
         ";======================================\n"
         "@MThd\n"
         "@FORMAT\t1\n"
         "@TIMEBASE\t480\n"
         "@END\n"
         ";======================================\n"
         "@MTrk \t1\n"
         "001|1|000\t@SEQ_NAME\t\"Conductor\"\n"
         "001|1|000\t@TEMPO\t120\n"
         "@END\n"
         ";======================================\n"
         "@MTrk \t2\n"
         "001|1|000\t@SEQ_NAME\t\"Piano\"\n"
         "001|1|000\t 1:PROG\t  0\n"
         "001|1|000\t 1:C3\t100\t  1|000\n"
         "@END\n"},
    };
    // Both cases read the same song and only pNoComment changes. It removes the ";Number of
    // Tracks", track-name and program-name comment fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noComment ? "no comments" : "comments");
        settings_.pNoComment = c.noComment;
        EXPECT_EQ(Document(TwoTrackSong()), c.text);
        // A well-formed file is written without any caution.
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(SlgDocumentTest, TrackLineNames) {
    struct Case {
        const char* what;
        std::string name;  // empty: the track has no name event
        const char* line;
    } const cases[] = {
        {"unnamed", "", "@MTrk \t1"},
        {"named", "Bass", "@MTrk \t1\t;Bass"},
        {"tab in the name", "Pi\tano", "@MTrk \t1\t;Pi ano"},
        {"line ends in the name", "a\r\nb", "@MTrk \t1\t;a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Track t;
        // An empty name means no sequence-name event at all, which gives the bare "@MTrk \t1" line
        // with no comment field.
        if (!c.name.empty()) t.Meta(0, 0x03, c.name);
        t.On(0, 0, 60).Off(480, 0, 60).End();
        std::string document = Document(test::Smf(1, 480, {t}));
        // Tab, CR and LF in a name each become one space in the track line's comment, so "a\r\nb"
        // gives two spaces and the control bytes cannot break the line.
        EXPECT_TRUE(HasLine(document, c.line)) << document;
    }
}

TEST_F(SlgDocumentTest, NameWithTabKeepsItsBytesInTheEventLine) {
    test::Track t;
    t.Meta(0, 0x03, "Pi\tano").End();
    std::string document = Document(test::Smf(1, 480, {t}));
    EXPECT_TRUE(HasLine(document, "@MTrk \t1\t;Pi ano")) << document;
    // The name event itself cannot be quoted because of its tab, so it is written as @META 3 with
    // the name's bytes. Only its comment swaps the tab for a space.
    EXPECT_TRUE(HasLine(document, "001|1|000\t@META 3 50 69 09 61 6E 6F @EE\t;Pi ano")) << document;
}

TEST_F(SlgDocumentTest, ShiftJisLyricKeepsItsBytes) {
    test::Track t;
    t.Meta(0, 0x05, Bytes({0x82, 0xA0, 0x82, 0xA2})).End();
    std::string document = Document(test::Smf(1, 480, {t}));
    // Bytes of 0x80 and above pass between the quotes unchanged, with no re-encoding.
    EXPECT_TRUE(HasLine(document, "001|1|000\t@LYRIC\t\"\x82\xA0\x82\xA2\"")) << document;
}

TEST_F(SlgDocumentTest, XFSectionsFollowTheLastTrack) {
    test::Track track, info, karaoke;
    track.On(0, 0, 60).Off(480, 0, 60).End();
    info.Meta(0, 0x01, "XFhd").End();
    karaoke.Meta(0, 0x03, "Words").Meta(0, 0x05, "la").End();
    // The karaoke chunk comes first in the file; the information chunk is still written first.
    std::string smf = test::Smf(
        1, 480, {track}, test::Chunk("XFKM", karaoke.Body()) + test::Chunk("XFIH", info.Body()));
    // The XF sections are checked as the document's tail. The information section comes before the
    // karaoke section, although the file holds them the other way round. The karaoke header takes
    // a name comment like a track header.
    const std::string tail =
        "@END\n"
        ";======================================\n"
        "@XFIH \n"
        "001|1|000\t@TXT\t\"XFhd\"\n"
        "@END\n"
        ";======================================\n"
        "@XFKM \t;Words\n"
        "001|1|000\t@SEQ_NAME\t\"Words\"\n"
        "001|1|000\t@LYRIC\t\"la\"\n"
        "@END\n";
    std::string document = Document(smf);
    ASSERT_GE(document.size(), tail.size());
    EXPECT_EQ(document.substr(document.size() - tail.size()), tail);
    EXPECT_TRUE(Messages().empty());

    settings_.pNoComment = true;
    document = Document(smf);
    // With comments off, the karaoke header keeps its trailing blank but loses "\t;Words".
    EXPECT_TRUE(HasLine(document, "@XFKM ")) << document;
}

TEST_F(SlgDocumentTest, LongHeaderIsCautionedAndTheDocumentStillWritten) {
    test::Track t;
    t.Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20})).End();
    // The MThd body is format 0, one track and 480 ticks, plus two extra bytes, so its length is 8
    // rather than 6.
    std::string smf =
        test::Chunk("MThd", test::Be16(0) + test::Be16(1) + test::Be16(480) + Bytes({0x12, 0x34})) +
        t.Chunk();
    ASSERT_TRUE(ReadBytes(smf));
    WriteOptions options;
    options.fileType = WriteOptions::FileType::SLG;
    ASSERT_TRUE(Prepare(options));
    // Cleared after Prepare, so the single caution counted below is raised while SLGText writes
    // the document.
    Messages().clear();
    std::string document = SLGText();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], (Message::RecordingSink::Entry{
                                 Message::Kind::Caution, "ヘッダーの長さが標準と異なります。",
                                 "出力されたファイルは不完全な場合があります。"}));
    // The extra header bytes do not shift the fields: format, track count, time base and the tempo
    // event are still read from their usual places.
    EXPECT_TRUE(HasLine(document, "@FORMAT\t0\t;Number of Tracks 1")) << document;
    EXPECT_TRUE(HasLine(document, "@TIMEBASE\t480")) << document;
    EXPECT_TRUE(HasLine(document, "001|1|000\t@TEMPO\t120")) << document;
}

TEST_F(SlgDocumentTest, SmpteDivisionIsWrittenAsItsDivisionWord) {
    test::Track t;
    t.End();
    // 0xE250 has its top bit set, which in an SMF division word marks SMPTE timing. The whole word
    // is written as one unsigned number, 0xE250 = 57936, without splitting it into frames and
    // ticks.
    std::string document = Document(test::Smf(1, 0xE250, {t}));
    EXPECT_TRUE(HasLine(document, "@TIMEBASE\t57936")) << document;
}

TEST_F(SlgDocumentTest, FormatZeroHeaderLine) {
    test::Track t;
    t.On(0, 0, 60).Off(480, 0, 60).End();
    std::string document = Document(test::Smf(0, 480, {t}));
    EXPECT_TRUE(HasLine(document, "@FORMAT\t0\t;Number of Tracks 1")) << document;
}

TEST(ChangeExtension, ProposedSaveNames) {
    struct Case {
        const char* name;
        const char* proposed;
    } const cases[] = {
        {"song.mid", "song.SLG"},
        {"my.song.MID", "my.song.SLG"},
        {"song", "SLG"},
    };
    // Only the text after the last dot is replaced, so "my.song.MID" keeps "my.song.". A name
    // without any dot yields just the new extension.
    for (const Case& c : cases)
        EXPECT_EQ(Files::ChangeExtension(c.name, "SLG"), c.proposed) << c.name;
}

TEST(FormatString, RightAlignsWithoutCutting) {
    struct Case {
        const char* text;
        const char* pad;
        int width;
        const char* result;
    } const cases[] = {
        {"1", " ", 2, " 1"},
        {"127", " ", 2, "127"},
        {"5", "ab", 3, "aa5"},
        {"", " ", 3, "   "},
    };
    // The text is left-padded with the first character of pad up to width and is never cut: "127"
    // stays three characters at width 2, and the pad "ab" pads with 'a'.
    for (const Case& c : cases)
        EXPECT_EQ(Utility::FormatString(c.text, c.pad, c.width), c.result) << c.text;
}

}  // namespace
