// The event browser's rows: the track menu and the listing of a track, an XF chunk or the song.
#include <atomic>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/Browser.h"

namespace {

using test::Bytes;
using Rows = std::vector<std::string>;

// Each test loads a song into song_ with ReadBytes and then asks Browser for rows, using the
// fixture's settings_.
class BrowserTest : public test::SongTest {};

TEST_F(BrowserTest, TrackMenu) {
    test::Track strings, bass, unnamed, info, karaoke;
    strings.Meta(0, 0x03, "Strings").End();
    bass.Meta(0, 0x03, "Bass").End();
    unnamed.End();
    info.End();
    karaoke.End();
    // The XF chunks hold only an end of track, because the menu needs only to know that they are
    // there.
    const std::string xfih = test::Chunk("XFIH", info.Body());
    const std::string xfkm = test::Chunk("XFKM", karaoke.Body());
    // Each case reads the same three tracks plus extra bytes after them. The third case shows that
    // XFIH is listed before XFKM even when XFKM comes first in the file, and that "-" rows set the
    // XF entries apart only when there are any.
    struct Case {
        const char* what;
        std::string extra;
        Rows rows;
    } const cases[] = {
        {"no XF", "", {"Track: 1:Strings", "Track: 2:Bass", "Track: 3:", "-", "All Tracks"}},
        {"karaoke only",
         xfkm,
         {"Track: 1:Strings", "Track: 2:Bass", "Track: 3:", "-", "Track:XFKM", "-", "All Tracks"}},
        {"both, karaoke first in the file",
         xfkm + xfih,
         {"Track: 1:Strings", "Track: 2:Bass", "Track: 3:", "-", "Track:XFIH", "Track:XFKM", "-",
          "All Tracks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads a whole new format-1 song at 480 ticks a quarter, so no case sees an
        // earlier one.
        ASSERT_TRUE(ReadBytes(test::Smf(1, 480, {strings, bass, unnamed}, c.extra)));
        EXPECT_EQ(Browser::TrackMenu(song_), c.rows);
    }
}

// Track 1: name, tempo, a lyric with a line break. Track 2: program, a 32-byte Roland message,
// a note ended by a note-off and one ended by a note-on of velocity 0.
std::string Song() {
    test::Track conductor, piano;
    // The tempo bytes 07 A1 20 are 500000 microseconds a quarter, and 60000000 / 500000 gives the
    // 120 in the listing.
    conductor.Meta(0, 0x03, "Conductor")
        .Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20}))
        .Meta(0, 0x05, "la\nla")
        .End();
    // The 0x41 byte followed by bytes 1 to 31 makes the 32-byte body that kRolandRow spells out
    // after F0.
    std::string roland = "\x41";
    for (int i = 1; i <= 31; ++i)
        roland += static_cast<char>(i);
    // Note 60 sounds from tick 0 to tick 480, which is one beat, shown as "1|000". Note 62 starts
    // at 480, shown as 001|2|000, and its velocity-0 note-on 240 ticks later gives "0|240".
    piano.Raw(0, {0xC0, 0})
        .SysEx(0, 0xF0, roland)
        .On(0, 0, 60)
        .Off(480, 0, 60)
        .On(0, 0, 62)
        .On(240, 0, 62, 0)
        .End();
    return test::Smf(1, 480, {conductor, piano});
}

// This row is shared by the listing tests, and its "\t;Roland Corporation" comment is appended
// unless pNoComment is set.
const char kRolandRow[] =
    "001|1|000\t@F0 41 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 "
    "19 1A 1B 1C 1D 1E 1F @EE";

TEST_F(BrowserTest, ListingOfATrack) {
    ASSERT_TRUE(ReadBytes(Song()));
    // Track index 0 is headed "@MTrk\t1". The lyric appears as raw meta bytes, and its comment
    // shows the line break as a space.
    EXPECT_EQ(Browser::Listing(song_, settings_, Browser::Choice::Track, 0),
              (Rows{"@MTrk\t1", "001|1|000\t@SEQ_NAME\t\"Conductor\"", "001|1|000\t@TEMPO\t120",
                    "001|1|000\t@META 5 6C 61 0A 6C 61 @EE\t;la la", "@END"}));
    EXPECT_EQ(Browser::Listing(song_, settings_, Browser::Choice::Track, 1),
              (Rows{"@MTrk\t2", "001|1|000\t 1:PROG\t  0\t;Acoustic Grand Piano",
                    std::string(kRolandRow) + "\t;Roland Corporation",
                    "001|1|000\t 1:C3\t100\t  1|000", "001|2|000\t 1:D3\t100\t  0|240", "@END"}));
}

// The All listing merges both tracks' events under one header and ends with a single end row. With
// pAppendTimeToEnd, that row carries the last event's time: 480 + 240 = tick 720, shown as
// 001|2|240.
TEST_F(BrowserTest, ListingOfAllTracksShowsOnlyTheLastEndOfTrack) {
    struct Case {
        bool timeToEnd;
        const char* last;
    } const cases[] = {{false, "@END"}, {true, "001|2|240\t@END"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        settings_.pAppendTimeToEnd = c.timeToEnd;
        ASSERT_TRUE(ReadBytes(Song()));
        EXPECT_EQ(
            Browser::Listing(song_, settings_, Browser::Choice::All),
            (Rows{"@MTrk\tAll", "001|1|000\t@SEQ_NAME\t\"Conductor\"", "001|1|000\t@TEMPO\t120",
                  "001|1|000\t@META 5 6C 61 0A 6C 61 @EE\t;la la",
                  "001|1|000\t 1:PROG\t  0\t;Acoustic Grand Piano",
                  std::string(kRolandRow) + "\t;Roland Corporation",
                  "001|1|000\t 1:C3\t100\t  1|000", "001|2|000\t 1:D3\t100\t  0|240", c.last}));
    }
}

TEST_F(BrowserTest, NoCommentRemovesTheRowComments) {
    settings_.pNoComment = true;
    ASSERT_TRUE(ReadBytes(Song()));
    Rows rows = Browser::Listing(song_, settings_, Browser::Choice::Track, 1);
    // The six rows are the header, the program change, the Roland message, two notes and the end.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], "001|1|000\t 1:PROG\t  0");
    EXPECT_EQ(rows[2], kRolandRow);
}

TEST_F(BrowserTest, ListingOfAnXFChunk) {
    test::Track track, karaoke;
    track.End();
    karaoke.Meta(0, 0x05, "la").End();
    ASSERT_TRUE(ReadBytes(test::Smf(1, 480, {track}, test::Chunk("XFKM", karaoke.Body()))));
    // In an XFKM chunk the same meta type 5 is listed as @LYRIC with quoted text, not as raw
    // bytes.
    EXPECT_EQ(Browser::Listing(song_, settings_, Browser::Choice::XFKM),
              (Rows{"@XFKM", "001|1|000\t@LYRIC\t\"la\"", "@END"}));
    // A chunk the song does not have, or a track beyond the last, lists nothing.
    EXPECT_TRUE(Browser::Listing(song_, settings_, Browser::Choice::XFIH).empty());
    // The song has only track index 0.
    EXPECT_TRUE(Browser::Listing(song_, settings_, Browser::Choice::Track, 1).empty());
}

// Row by row, a window gets the same rows, and a stop ends the listing at the next event.
TEST_F(BrowserTest, ListingHandedOverRowByRowStops) {
    ASSERT_TRUE(ReadBytes(Song()));
    Rows rows;
    std::atomic<bool> stop{false};
    auto collect = [&rows](std::string_view row) { rows.emplace_back(row); };
    // The callback form returns true when every row was handed over.
    EXPECT_TRUE(Browser::Listing(song_, settings_, Browser::Choice::All, 0, collect, stop));
    EXPECT_EQ(rows, Browser::Listing(song_, settings_, Browser::Choice::All));
    rows.clear();
    auto stopAfterThree = [&](std::string_view row) {
        rows.emplace_back(row);
        // The stop is set inside the third row's callback, so the listing returns false before
        // handing over a fourth row.
        if (rows.size() == 3) stop = true;
    };
    EXPECT_FALSE(
        Browser::Listing(song_, settings_, Browser::Choice::Track, 1, stopAfterThree, stop));
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(BrowserTest, EmptyEventListGivesTheHeaderAlone) {
    // This adds a track chunk with no events, which yields its header row alone with no @END row.
    gMTrk.push_back(std::make_shared<ChunkMTrk>());
    EXPECT_EQ(Browser::Listing(song_, settings_, Browser::Choice::Track, 0), Rows{"@MTrk\t1"});
    EXPECT_EQ(Browser::Listing(song_, settings_, Browser::Choice::All), Rows{"@MTrk\tAll"});
}

}  // namespace
