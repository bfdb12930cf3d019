// Output track layouts: end-of-track normalisation, the merge into one track, the rebuild by
// channel, keeping the song's tracks, and which of them the write options choose.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using test::Bytes;
using test::Chunk;
using test::Header;
using test::kFourFour;
using test::kGMReset;
using test::kTempo;
using test::Smf;
using test::Track;

// Only the low eight bits count, so 0x9A gives "9A".
std::string Hex(unsigned byte) {
    const char* digits = "0123456789ABCDEF";
    return {digits[(byte >> 4) & 0xF], digits[byte & 0xF]};
}

// "time status tTrack", the status of a meta event as FF and its type, followed by the text of
// text events: enough to tell every event of these songs apart.
std::string Label(const EventType& e) {
    // Channel messages print their status nibble plus the channel, so a note-on on channel 1 shows
    // as "91", as the expected labels below rely on.
    std::string s = std::to_string(e.Time) + " ";
    if (e.Type1 == 0xFF)
        s += "FF" + Hex(e.Type2);
    else if (e.Type1 >= 0xF0)
        s += Hex(e.Type1);
    else
        s += Hex(e.Type1 + e.Channel);
    s += " t" + std::to_string(e.TrackNumber);
    // The cast throws std::bad_cast if an event with a text meta type is not an EventMeta.
    if (e.Type1 == 0xFF && e.Type2 >= 0x01 && e.Type2 <= 0x07)
        s += " " + dynamic_cast<const EventMeta&>(e).Data;
    return s;
}

// Labels follow the track's own event order, so comparing them also checks the order.
std::vector<std::string> Labels(const ChunkMTrk& track) {
    std::vector<std::string> out;
    for (const EventPtr& e : track.Events)
        out.push_back(Label(*e));
    return out;
}

// Tells whether an event is one the reader stored in the song or one made while preparing the
// output.
bool InSong(const Song& song, const EventPtr& e) {
    return std::find(song.gEvents.begin(), song.gEvents.end(), e) != song.gEvents.end();
}

bool IsEnd(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x2F;
}

// The song's events without the end-of-track events of its ordinary tracks.
EventList SongWithoutTrackEnds(const Song& song) {
    // End events with a negative track number are kept; only the ends of ordinary tracks are
    // removed.
    EventList out;
    for (const EventPtr& e : song.gEvents)
        if (!(IsEnd(*e) && e->TrackNumber >= 0)) out.push_back(e);
    return out;
}

class Transform : public test::SongTest {
protected:
    void Load(const std::string& bytes) {
        ASSERT_TRUE(ReadBytes(bytes));
        for (const auto& m : Messages())
            ASSERT_NE(m.kind, Message::Kind::Stop) << m.message;
    }
    // Only the format and the rebuild flag are set; every other write option keeps its default.
    void PrepareWith(int format, bool reConstruct) {
        WriteOptions o;
        o.format = format;
        o.reConstruct = reConstruct;
        ASSERT_TRUE(Prepare(o));
    }
    // The working lists are parallel and every key belongs to its event.
    // Every output track ends with a new end of track at the song's latest end.
    void ExpectNewEndsAtSongEnd() {
        for (size_t i = 0; i < converter_.MTrk.size(); ++i) {
            SCOPED_TRACE("track " + std::to_string(i));
            const ChunkMTrk& t = *converter_.MTrk[i];
            EXPECT_EQ(t.TrackNumber, static_cast<int32_t>(i));
            ASSERT_FALSE(t.Events.empty());
            const EventPtr& end = t.Events.back();
            EXPECT_TRUE(IsEnd(*end));
            // The end must be a new event, not one of the song's own ends reused.
            EXPECT_FALSE(InSong(song_, end));
            EXPECT_EQ(end->Time, gEndOfTrack);
            EXPECT_EQ(end->TimeString(song_), gEndOfTrackString);
            EXPECT_EQ(end->TrackNumber, static_cast<int32_t>(i));
            // The new end belongs to no channel.
            EXPECT_EQ(end->Channel, -1);
            EXPECT_EQ(std::count_if(t.Events.begin(), t.Events.end(),
                                    [](const EventPtr& e) { return IsEnd(*e); }),
                      1);
        }
    }
};

// Track ends: t0 at 1920, t1 at 480 + 3360 = 3840, t2 at 3840. The XF chunk's 7680 must not win.
// At 480 ticks per beat in 4/4, 3840 ticks are two full bars, so the time string is bar 3, beat 1,
// "003|1|000". With every end at tick 0 it is "001|1|000".
TEST_F(Transform, EraseEndOfTrackKeepsTheLatestEnd) {
    Track t0, t1, t2, t3, karaoke;
    t0.Meta(0, 0x58, kFourFour).End(1920);
    t1.On(0, 0, 60).Off(480, 0, 60).End(3360);
    t2.Meta(0, 0x01, "text").End(3840);
    t3.Raw(0, {0xC0, 1}).End();
    karaoke.Meta(0, 0x05, "la").End(7680);
    const struct {
        const char* name;
        std::string song;
        int32_t end;
        const char* endString;
    } cases[] = {
        {"tracks ending at 1920, 3840 and 3840",
         Smf(1, 480, {t0, t1, t2}, Chunk("XFKM", karaoke.Body())), 3840, "003|1|000"},
        {"every track ending at tick 0", Smf(1, 480, {Track().End(), t3}), 0, "001|1|000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier song left behind must not survive.
        gEndOfTrackString = "stale";
        Load(c.song);
        // A copy of the song's list shows afterwards that EraseEndOfTrack changed only the working
        // list.
        const EventList song = gEvents;
        converter_.Events = gEvents;
        converter_.EraseEndOfTrack();
        EXPECT_EQ(gEndOfTrack, c.end);
        EXPECT_EQ(gEndOfTrackString, c.endString);
        // Only the ends of ordinary tracks go; the XF chunk keeps its end, which does not count.
        EXPECT_EQ(converter_.Events, SongWithoutTrackEnds(song_));
        EXPECT_EQ(gEvents, song);
        // A second pass finds the same end.
        converter_.Events = gEvents;
        converter_.EraseEndOfTrack();
        EXPECT_EQ(gEndOfTrack, c.end);
        EXPECT_EQ(gEndOfTrackString, c.endString);
        // Clearing between cases keeps one case's tracks out of the next.
        song_.Clear();
    }
}

// The expected labels of each output track, in track order.
struct LayoutCase {
    const char* name;
    std::string song;
    std::vector<std::vector<std::string>> tracks;
};

// In the first case t0 ends at 960, t1 at 480 + 1440 = 1920 and t2 at 480. The single merged track
// therefore ends at 1920 and is labelled t0. The format 2 case ends at 150: b's note-off at 50 +
// 100 is later than a's end at 100 + 20.
TEST_F(Transform, ChangeTo0MergesInSongOrder) {
    Track t0, t1, t2, info, karaoke;
    t0.Meta(0, 0x03, "A").Meta(0, 0x21, Bytes({0})).Meta(0, 0x51, kTempo).End(960);
    t1.Meta(0, 0x03, "B").Raw(0, {0xC0, 5}).On(0, 0, 60).Off(480, 0, 60).End(1440);
    t2.Meta(0, 0x21, Bytes({1}))
        .Meta(0, 0x20, Bytes({1}))
        .Meta(0, 0x01, "C")
        .On(0, 1, 64)
        .Off(480, 1, 64)
        .End();
    info.Meta(0, 0x01, "info").End(5000);
    karaoke.Meta(0, 0x05, "la").End(6000);
    Track a, b;
    a.On(0, 0, 60).Off(100, 0, 60).End(20);
    b.On(50, 1, 60).Off(100, 1, 60).End();

    const std::vector<LayoutCase> cases = {
        {"one tick: lower track first, file order inside; ports dropped, prefix kept",
         Smf(1, 480, {t0, t1, t2}),
         {{"0 FF03 t0 A", "0 FF51 t0", "0 FF03 t1 B", "0 C0 t1", "0 90 t1", "0 FF20 t2",
           "0 FF01 t2 C", "0 91 t2", "480 80 t1", "480 81 t2", "1920 FF2F t0"}}},
        {"XF chunks give no events",
         Smf(1, 480, {t0}, Chunk("XFIH", info.Body()) + Chunk("XFKM", karaoke.Body())),
         {{"0 FF03 t0 A", "0 FF51 t0", "960 FF2F t0"}}},
        {"format 2 merged by time",
         Smf(2, 0xE728, {a, b}),
         {{"0 90 t0", "50 91 t1", "100 80 t0", "150 81 t1", "150 FF2F t0"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.song);
        PrepareWith(0, false);
        ASSERT_EQ(converter_.MTrk.size(), c.tracks.size());
        EXPECT_EQ(Labels(*converter_.MTrk[0]), c.tracks[0]);
        ExpectNewEndsAtSongEnd();
        EXPECT_EQ(converter_.MThd->Format, 0);
        EXPECT_EQ(converter_.MThd->NumOfTracks, 1);
        // The merged header keeps the song's division kind, including the SMPTE division of the
        // third case.
        EXPECT_EQ(converter_.MThd->SMPTE, gMThd->SMPTE);
        EXPECT_TRUE(converter_.MThd->UnknownData.empty());
        // The working list still holds the port events that were left out of the merged track;
        // only ordinary track ends are missing from it.
        EXPECT_EQ(converter_.WorkingEvents(), SongWithoutTrackEnds(song_));
        song_.Clear();
    }
}

// Events keep the number of the track they were read from, so their labels still say t0. Only each
// new end carries its output track's index. Port events are dropped; names, tempo and time
// signatures go to the first track. A GM reset gets a track of its own after the first one. Each
// channel then gets a track in channel order.
TEST_F(Transform, ChangeTo1RebuildsByChannel) {
    Track song0;
    song0.Meta(0, 0x03, "Song")
        .Meta(0, 0x21, Bytes({0}))
        .Meta(0, 0x51, kTempo)
        .Meta(0, 0x58, kFourFour)
        .Raw(0, {0xC0, 5})
        .On(0, 0, 60)
        .On(0, 1, 64)
        .On(0, 9, 36)
        .Off(480, 0, 60)
        .Off(0, 1, 64)
        .Off(0, 9, 36)
        .End(1440);
    Track withReset;
    withReset.Meta(0, 0x03, "Song")
        .Meta(0, 0x51, kTempo)
        .SysEx(0, 0xF0, kGMReset)
        .Meta(0, 0x58, kFourFour)
        .On(0, 0, 60)
        .On(0, 1, 64)
        .On(0, 9, 36)
        .Off(480, 0, 60)
        .Off(0, 1, 64)
        .Off(0, 9, 36)
        .End(1440);

    Track conductor, mixed, lead;
    conductor.Meta(0, 0x58, kFourFour).Meta(0, 0x21, Bytes({0})).End();
    mixed.Meta(0, 0x03, "Mix").On(0, 0, 60).On(0, 1, 62).Off(240, 0, 60).Off(0, 1, 62).End();
    lead.Meta(0, 0x03, "Lead")
        .On(0, 0, 72)
        .Off(240, 0, 72)
        .On(0, 0, 74)
        .Off(240, 0, 74)
        .Meta(0, 0x21, Bytes({1}))
        .End();

    Track prefixed;
    prefixed.Meta(0, 0x20, Bytes({2}))
        .Meta(0, 0x01, "for 3")
        .Meta(0, 0x51, kTempo)
        .SysEx(0, 0xF0, kGMReset)
        .On(0, 0, 60)
        .Meta(0, 0x01, "after note")
        .Off(10, 0, 60)
        .End();
    Track beyond;
    beyond.Meta(0, 0x20, Bytes({16})).Meta(0, 0x01, "x").On(0, 15, 60).Off(10, 15, 60).End();

    // In the prefix case, prefix 2 and the text right after it go to the channel 3 track, which
    // comes last. A text after a note goes to the first track, and a prefix of 16 keeps its text
    // there.
    const std::vector<LayoutCase> cases = {
        {"format 0 on channels 1, 2 and 10",
         Smf(0, 480, {song0}),
         {{"0 FF03 t0 Song", "0 FF51 t0", "0 FF58 t0", "1920 FF2F t0"},
          {"0 C0 t0", "0 90 t0", "480 80 t0", "1920 FF2F t1"},
          {"0 91 t0", "480 81 t0", "1920 FF2F t2"},
          {"0 99 t0", "480 89 t0", "1920 FF2F t3"}}},
        {"with a GM reset",
         Smf(0, 480, {withReset}),
         {{"0 FF03 t0 Song", "0 FF51 t0", "0 FF58 t0", "1920 FF2F t0"},
          {"0 F0 t0", "1920 FF2F t1"},
          {"0 90 t0", "480 80 t0", "1920 FF2F t2"},
          {"0 91 t0", "480 81 t0", "1920 FF2F t3"},
          {"0 99 t0", "480 89 t0", "1920 FF2F t4"}}},
        {"format 1: a mixed track split, two tracks on one channel joined",
         Smf(1, 480, {conductor, mixed, lead}),
         {{"0 FF58 t0", "0 FF03 t1 Mix", "0 FF03 t2 Lead", "480 FF2F t0"},
          {"0 90 t1", "0 90 t2", "240 80 t1", "240 80 t2", "240 90 t2", "480 80 t2", "480 FF2F t1"},
          {"0 91 t1", "240 81 t1", "480 FF2F t2"}}},
        {"channel prefix 2: prefix and text to channel 3, tempo to the conductor",
         Smf(0, 480, {prefixed}),
         {{"0 FF51 t0", "0 FF01 t0 after note", "10 FF2F t0"},
          {"0 F0 t0", "10 FF2F t1"},
          {"0 90 t0", "10 80 t0", "10 FF2F t2"},
          {"0 FF20 t0", "0 FF01 t0 for 3", "10 FF2F t3"}}},
        {"channel prefix above 15 goes to the conductor",
         Smf(0, 0xE728, {beyond}),
         {{"0 FF20 t0", "0 FF01 t0 x", "10 FF2F t0"}, {"0 9F t0", "10 8F t0", "10 FF2F t1"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.song);
        PrepareWith(1, true);
        std::vector<std::vector<std::string>> tracks;
        for (const TrackPtr& t : converter_.MTrk) {
            tracks.push_back(Labels(*t));
            // Rebuilt tracks get no sequence name of their own.
            EXPECT_TRUE(t->SeqName.empty());
        }
        EXPECT_EQ(tracks, c.tracks);
        ExpectNewEndsAtSongEnd();
        EXPECT_EQ(converter_.MThd->Format, 1);
        EXPECT_EQ(converter_.MThd->NumOfTracks, static_cast<int32_t>(c.tracks.size()));
        EXPECT_EQ(converter_.MThd->SMPTE, gMThd->SMPTE);
        EXPECT_EQ(converter_.WorkingEvents(), SongWithoutTrackEnds(song_));
        song_.Clear();
    }
}

// The header is eight bytes long with two extra bytes and announces five tracks. The output header
// must still count only the three tracks read and carry no extra data.
TEST_F(Transform, KeepTrackKeepsTheSongsTracks) {
    Track t0, t1, t2;
    t0.Meta(0, 0x03, "Conductor").Meta(0, 0x21, Bytes({0})).Meta(0, 0x58, kFourFour).End(1920);
    t1.Meta(0, 0x03, "Piano").Meta(0, 0x03, "Other").On(0, 0, 60).Off(480, 0, 60).End();
    t2.Meta(0, 0x21, Bytes({1})).On(0, 1, 60).On(0, 2, 60).Off(960, 1, 60).Off(0, 2, 60).End(1);
    Load("MThd" + test::Be32(8) + test::Be16(1) + test::Be16(5) + test::Be16(480) + "xx" +
         t0.Chunk() + t1.Chunk() + t2.Chunk() + Chunk("XFIH", Track().End(50).Body()));
    PrepareWith(1, false);
    ASSERT_EQ(converter_.MTrk.size(), gMTrk.size());
    for (size_t i = 0; i < gMTrk.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(converter_.MTrk[i]->TrackNumber, static_cast<int32_t>(i));
        // t1 has two names; the first, "Piano", is the one expected.
        EXPECT_EQ(converter_.MTrk[i]->SeqName, gMTrk[i]->SeqName);
        // The very events the reader stored, in file order, with their own ends.
        EXPECT_EQ(converter_.MTrk[i]->Events, gMTrk[i]->Events);
    }
    EXPECT_EQ(converter_.MTrk[1]->SeqName, "Piano");
    EXPECT_EQ(converter_.MThd->Format, 1);
    EXPECT_EQ(converter_.MThd->NumOfTracks, 3);
    EXPECT_TRUE(converter_.MThd->UnknownData.empty());
    // With the song's tracks kept, the working list equals the song's list, ends included.
    EXPECT_EQ(converter_.WorkingEvents(), gEvents);
}

// An event later than its track's end (lyrics taken out of the karaoke chunk can be): the track's
// own end goes and a new one follows at the time of that event.
TEST_F(Transform, KeepTrackMovesAnEndThatIsNotLast) {
    Track t0, t1;
    // t0 ends at 480, so the lyric added at 3000 lies past its end.
    t0.Meta(0, 0x03, "Song").On(0, 0, 60).Off(480, 0, 60).End();
    t1.Raw(0, {0xC1, 1}).End(4000);
    Load(Smf(1, 480, {t0, t1}));
    const EventPtr ownEnd = gMTrk[0]->Events.back();

    auto lyric = test::Make<EventMetaLyric>();
    lyric->SetData("la");
    lyric->SetProperty(0, -1, 3000, "002|3|120", 0);
    converter_.Events = gEvents;
    converter_.Events.push_back(lyric);
    // Sorting puts the lyric in key order before KeepTrack reads the list.
    SortEventsByKey(converter_.Events);
    // Kept to show that KeepTrack leaves the working list as it was.
    const EventList working = converter_.Events;
    converter_.KeepTrack();

    const ChunkMTrk& track = *converter_.MTrk[0];
    EXPECT_EQ(Labels(track), (std::vector<std::string>{"0 FF03 t0 Song", "0 90 t0", "480 80 t0",
                                                       "3000 FF05 t0 la", "3000 FF2F t0"}));
    EXPECT_EQ(std::find(track.Events.begin(), track.Events.end(), ownEnd), track.Events.end());
    // The new end takes the time string of the late event it follows.
    EXPECT_EQ(track.Events.back()->TimeString(song_), "002|3|120");
    EXPECT_EQ(track.Events.back()->Channel, -1);
    EXPECT_EQ(converter_.Events, working);
    // The other track keeps its own end.
    EXPECT_EQ(converter_.MTrk[1]->Events, gMTrk[1]->Events);
}

// An event beyond every end of track (an edited document can hold one): the merged and the
// rebuilt tracks end at it, so no delta time is negative.
TEST_F(Transform, NewEndsNeverComeBeforeAnEvent) {
    // t1 would end at 1000. The text added at 5000 must set the end of every output track, in both
    // the merged and the rebuilt layout.
    Track t0, t1;
    t0.Meta(0, 0x03, "Song").On(0, 0, 60).Off(480, 0, 60).End();
    t1.Raw(0, {0xC1, 1}).End(1000);
    for (bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "by channel" : "format 0");
        Load(Smf(1, 480, {t0, t1}));
        auto late = test::Make<EventMetaText>();
        late->SetData("late");
        late->SetProperty(1, -1, 5000, "003|3|200", 9);
        // The event goes straight into the song's list, as an edited document would hold it.
        gEvents.push_back(late);
        PrepareWith(rebuild ? 1 : 0, rebuild);
        for (const TrackPtr& t : converter_.MTrk) {
            EXPECT_EQ(t->Events.back()->Time, 5000);
            EXPECT_EQ(t->Events.back()->TimeString(song_), "003|3|200");
        }
        // Only messages from writing the bytes are checked.
        Messages().clear();
        const std::string bytes = converter_.SMFBytes();
        EXPECT_TRUE(Messages().empty());  // no "時間が長すぎます。"
    }
}

// A format of -1 keeps a format 2 song's tracks. The format 0 song rebuilt gives three tracks: the
// first track plus one per channel. Asking for format 0 ignores the rebuild flag. Only layouts
// that keep the song's tracks leave the end string untouched, since they never normalise the ends.
TEST_F(Transform, WriteOptionsChooseTheLayout) {
    Track single, t0, t1;
    single.Meta(0, 0x21, Bytes({0}))
        .Meta(0, 0x51, kTempo)
        .On(0, 0, 60)
        .On(0, 1, 64)
        .Off(480, 0, 60)
        .Off(0, 1, 64)
        .End();
    t0.Meta(0, 0x21, Bytes({0})).Meta(0, 0x51, kTempo).End(960);
    t1.Meta(0, 0x21, Bytes({1})).On(0, 0, 60).On(0, 1, 64).Off(480, 0, 60).Off(0, 1, 64).End();
    const std::string song0 = Smf(0, 480, {single});
    const std::string song1 = Smf(1, 480, {t0, t1});
    const std::string song2 = Smf(2, 480, {t0, t1});

    const struct {
        const char* name;
        const std::string& song;
        int format;
        bool reConstruct;
        int headerFormat;
        int tracks;
        bool kept;  // the song's own tracks: own ends, ports kept, the ends not normalised
    } cases[] = {
        {"format 0 song as format 0", song0, 0, false, 0, 1, true},
        {"format 0 song rebuilt as format 1", song0, 1, true, 1, 3, false},
        {"format 1 song as format 1", song1, 1, false, 1, 2, true},
        {"format 1 song rebuilt", song1, 1, true, 1, 3, false},
        {"format 1 song as format 0", song1, 0, false, 0, 1, false},
        {"format 1 song as format 0, rebuild ignored", song1, 0, true, 0, 1, false},
        {"format 2 song keeps its tracks", song2, -1, false, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gEndOfTrackString = "untouched";
        Load(c.song);
        PrepareWith(c.format, c.reConstruct);
        EXPECT_EQ(converter_.MThd->Format, c.headerFormat);
        EXPECT_EQ(converter_.MThd->NumOfTracks, c.tracks);
        ASSERT_EQ(converter_.MTrk.size(), static_cast<size_t>(c.tracks));
        bool port = false, ownEnds = true;
        for (const TrackPtr& t : converter_.MTrk) {
            for (const EventPtr& e : t->Events)
                port = port || (e->Type1 == 0xFF && e->Type2 == 0x21);
            ownEnds = ownEnds && InSong(song_, t->Events.back());
        }
        EXPECT_EQ(port, c.kept);
        EXPECT_EQ(ownEnds, c.kept);
        EXPECT_EQ(gEndOfTrackString == "untouched", c.kept);
        song_.Clear();
    }
}

// Every write rebuilds the working copies from the song, which no write changes.
TEST_F(Transform, WritingTwiceGivesIndependentResults) {
    Track t0, t1;
    t0.Meta(0, 0x03, "Song").Meta(0, 0x21, Bytes({0})).Meta(0, 0x58, kFourFour).End(1920);
    t1.Meta(0, 0x20, Bytes({1})).On(0, 0, 60).On(0, 1, 64).Off(480, 0, 60).Off(0, 1, 64).End();
    Load(Smf(1, 480, {t0, t1}, Chunk("XFKM", Track().Meta(0, 0x05, "la").End(9000).Body())));

    // Records every event's label, channel, time string and sort order, and each track's size and
    // name, so any change a write makes to the song shows.
    auto snapshot = [this] {
        std::vector<std::string> s;
        for (const EventPtr& e : gEvents)
            s.push_back(Label(*e) + " " + std::to_string(e->Channel) + " " + e->TimeString(song_) +
                        " " + std::to_string(e->SortOrder));
        for (const TrackPtr& t : gMTrk)
            s.push_back(std::to_string(t->Events.size()) + " " + t->SeqName);
        return s;
    };
    const auto before = snapshot();
    const EventList events = gEvents;
    const std::vector<SortKey> keys = test::Keys(gSortOrder);

    // Each layout is written twice, in a different order the second time, to show that no earlier
    // write affects a later one.
    PrepareWith(0, false);
    const std::string merged = converter_.SMFBytes();
    PrepareWith(1, true);
    const std::string rebuilt = converter_.SMFBytes();
    PrepareWith(1, false);
    const std::string kept = converter_.SMFBytes();
    PrepareWith(0, false);
    EXPECT_EQ(converter_.SMFBytes(), merged);
    PrepareWith(1, true);
    EXPECT_EQ(converter_.SMFBytes(), rebuilt);
    PrepareWith(1, false);
    EXPECT_EQ(converter_.SMFBytes(), kept);
    EXPECT_NE(merged, rebuilt);
    EXPECT_NE(rebuilt, kept);

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(gEvents, events);
    EXPECT_EQ(test::Keys(gSortOrder), keys);
    // The merged track ends at the latest end of the ordinary tracks, not of the XF chunk.
    EXPECT_EQ(gEndOfTrack, 1920);
}

}  // namespace

namespace {

// Reads the whole file as bytes; a file that can't be opened gives an empty string.
std::string SlurpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The merge and the rebuild take the song's order from its tracks as they go, or from the song's
// list when something made it before: the same bytes and the same end either way.
TEST_F(Transform, SameLayoutWhetherTheSongsListWasMadeOrNot) {
    // Inputs are the example songs and the fuzz corpus, skipping .cpp files there, plus every
    // round-trip input.
    std::vector<std::string> songs;
    for (const auto& dir : {std::filesystem::path(KADENZO_EXAMPLES),
                            std::filesystem::path(KADENZO_FIXTURES) / "fuzz-corpus"})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() != ".cpp")
                songs.push_back(SlurpFile(entry.path()));
    for (const test::RoundTrip& r : test::RoundTrips())
        songs.push_back(r.input);
    size_t compared = 0;
    for (const std::string& song : songs) {
        for (const bool reConstruct : {false, true}) {
            std::string bytes[2], ends[2];
            for (const bool made : {false, true}) {
                // A song that fails to read leaves both results empty; they compare equal and are
                // not counted.
                if (!ReadBytes(song)) break;
                // Builds the song's list before preparing, so the layout is taken from it rather
                // than from the tracks.
                if (made) (void)gEvents.List();
                PrepareWith(reConstruct ? 1 : 0, reConstruct);
                // The bool indexes the arrays: 0 without the song's list, 1 with it.
                bytes[made] = converter_.SMFBytes();
                ends[made] = std::to_string(gEndOfTrack) + " " + gEndOfTrackString;
            }
            EXPECT_EQ(bytes[0], bytes[1]);
            EXPECT_EQ(ends[0], ends[1]);
            compared += bytes[0].empty() ? 0 : 1;
        }
    }
    // Requires more than 200 non-empty comparisons, so empty input directories cannot pass
    // unnoticed.
    EXPECT_GT(compared, 200u);
}
