/*
 * Builds the shared table of round-trip cases, the arena shared by every test and the check that a
 * song is empty. Each round-trip case pairs the SMF bytes a test reads with the bytes expected
 * when the song's own tracks are written back. Most outputs equal their inputs; the others show
 * what the writer normalises: running status written out, header extras and unknown chunks
 * dropped, the track count fixed, and XF chunks reordered.
 */
#include "TestSupport.h"

#include "vocabulary/MusicNote.h"

namespace test {

std::vector<RoundTrip> RoundTrips() {
    // One track with each meta type and both system-exclusive forms. It also has every channel
    // message kind on channel 3 and a note-off written as a note-on with velocity 0. Large deltas
    // need multi-byte variable-length quantities, and the 200-byte text needs a two-byte length
    // because 200 is above 127.
    Track every;
    every.Meta(0, 0x00, Bytes({0, 1}))
        .Meta(0, 0x01, "text")
        .Meta(0, 0x02, "(c)")
        .Meta(0, 0x03, "name")
        .Meta(0, 0x04, "inst")
        .Meta(0, 0x05, "lyric")
        .Meta(0, 0x06, "marker")
        .Meta(0, 0x07, "cue")
        .Meta(0, 0x21, Bytes({1}))
        .Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20}))
        .Meta(0, 0x54, Bytes({0x60, 0, 0, 0, 0}))
        .Meta(0, 0x58, kFourFour)
        .Meta(0, 0x59, Bytes({0xFD, 0x01}))
        .Meta(0, 0x7F, Bytes({0x43, 0x7B, 0x00, 0x58, 0x46, 0x30, 0x32, 0x00, 0x11}))
        .Meta(0, 0x60, Bytes({1, 2, 3}))
        .SysEx(0, 0xF0, kGMReset)
        .SysEx(10, 0xF7, Bytes({0x43, 0x10, 0xF7}))
        .Meta(0, 0x20, Bytes({2}))
        .Meta(0, 0x01, "for channel 3")
        .SysEx(0, 0xF0, Bytes({0x41, 0x10, 0xF7}))
        .Raw(0, {0xB2, 7, 100})
        .Raw(0, {0xC2, 5})
        .Raw(0, {0xA2, 60, 30})
        .Raw(0, {0xD2, 40})
        .Raw(0, {0xE2, 0x00, 0x40})
        .On(0x200000, 2, 60)
        .Raw(0x80, {0x92, 60, 0})
        .On(0, 9, 36)
        .Off(0x3FFF, 9, 36)
        .Meta(0, 0x7F, "")
        .Meta(0, 0x01, std::string(200, 'x'))
        .End(0x0FFFFFFF);

    // The running track leaves out status bytes after its first note-on and after the controller
    // change. The expanded track writes every status out, so it is what the writer must produce
    // from the running track.
    Track conductor, running, expanded, drums;
    conductor.Meta(0, 0x03, "Song").Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20})).End(100);
    running.On(0, 1, 60)
        .Raw(10, {62, 100})
        .Raw(10, {60, 0})
        .Raw(0, {62, 0})
        .Raw(0, {0xB1, 64, 127})
        .Raw(5, {64, 0})
        .End();
    expanded.On(0, 1, 60)
        .Raw(10, {0x91, 62, 100})
        .Raw(10, {0x91, 60, 0})
        .Raw(0, {0x91, 62, 0})
        .Raw(0, {0xB1, 64, 127})
        .Raw(5, {0xB1, 64, 0})
        .End();
    drums.Meta(0, 0x03, "Drums").On(0, 9, 36).Off(10, 9, 36).End(500);

    // The time signatures are at tick 0 of two different tracks, which only a format 2 song may
    // keep apart.
    Track secondSignature;
    secondSignature.Meta(0, 0x58, kFourFour).On(0, 0, 60).Off(10, 0, 60).End();
    Track firstSignature;
    firstSignature.Meta(0, 0x58, Bytes({3, 2, 24, 8})).End(30);

    // XF chunks are built from ordinary track bodies, with only the chunk id changed.
    const std::string info = Chunk("XFIH", Track().Meta(0, 0x01, "info").End().Body());
    const std::string karaoke = Chunk("XFKM", Track().Meta(0, 0x05, "la").End(7).Body());

    // Smf always writes the header track count as the number of tracks passed. Outputs built with
    // it therefore show a header whose count matches the tracks actually written, whatever the
    // input announced.
    return {
        {"format 0 with every event kind", Smf(0, 480, {every}), Smf(0, 480, {every})},
        {"format 1 with running status", Smf(1, 480, {conductor, running, drums}),
         Smf(1, 480, {conductor, expanded, drums})},
        {"SMPTE division", Smf(1, 0xE728, {conductor, running}),
         Smf(1, 0xE728, {conductor, expanded})},
        // A time signature outside the first track is kept as an event of its own track.
        {"format 2", Smf(2, 96, {firstSignature, secondSignature, drums}),
         Smf(2, 96, {firstSignature, secondSignature, drums})},
        {"header longer than six bytes",
         "MThd" + Be32(10) + Be16(1) + Be16(2) + Be16(480) + "\x01\x02\x03\x04" +
             conductor.Chunk() + drums.Chunk(),
         Smf(1, 480, {conductor, drums})},
        {"unknown chunks dropped",
         Header(1, 2, 480) + Chunk("JUNK", "abc") + conductor.Chunk() + Chunk("XXXX", "") +
             drums.Chunk(),
         Smf(1, 480, {conductor, drums})},
        {"XF chunks after the tracks, information first, not counted",
         Header(1, 4, 480) + conductor.Chunk() + karaoke + drums.Chunk() + info,
         Smf(1, 480, {conductor, drums}) + info + karaoke},
        {"header announcing more tracks", Header(1, 5, 480) + conductor.Chunk() + drums.Chunk(),
         Smf(1, 480, {conductor, drums})},
    };
}

// A function-local static, so all tests share one arena; SongTest::SetUp resets it before each
// test.
Arena& TestArena() {
    static Arena arena;
    return arena;
}

// Checks every part of the song that a read fills in, including the open-note list and the time
// base.
void SongTest::ExpectSongEmpty() const {
    EXPECT_FALSE(gMThd);
    EXPECT_TRUE(gMTrk.empty());
    EXPECT_FALSE(gXFIH);
    EXPECT_FALSE(gXFKM);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_TRUE(gSortOrder.empty());
    EXPECT_TRUE(gBeatMap.empty());
    EXPECT_TRUE(gNoteOn.Empty());
    EXPECT_EQ(gTimeBase, 0);
}

}  // namespace test
