/*
 * Reads a small two-track SMF, then checks its SLG text and that rewriting it gives the same
 * bytes. Checks that XF version flags set during one read are cleared at the next read. Checks on
 * random events that SortEventsByKey orders them by KeyLess and keeps events with equal keys in
 * the order they arrived.
 */
#include <map>
#include <random>

#include "TestSupport.h"
#include "xf/MakerYamaha.h"

namespace {

class SmokeTest : public test::SongTest {};

TEST_F(SmokeTest, ReadsAndWritesSimpleSong) {
    test::Track t0, t1;
    t0.Meta(0, 0x03, "Conductor")
        .Meta(0, 0x58, test::Bytes({4, 2, 24, 8}))
        .Meta(0, 0x51, test::Bytes({0x07, 0xA1, 0x20}))
        .End(1920);
    t1.Meta(0, 0x03, "Piano").Raw(0, {0xC0, 0}).On(0, 0, 60).Off(480, 0, 60).End();
    ASSERT_TRUE(ReadBytes(test::Smf(1, 480, {t0, t1})));
    EXPECT_TRUE(Messages().empty());
    WriteOptions o;
    o.fileType = WriteOptions::FileType::SLG;
    ASSERT_TRUE(Prepare(o));
    std::string slg = SLGText();
    EXPECT_NE(slg.find("001|1|000\t 1:C3\t100\t  1|000"), std::string::npos) << slg;
    ASSERT_TRUE(Prepare(WriteOptions{}));
    // Default options write back exactly the bytes that were read, so the SLG pass left the song
    // unchanged.
    EXPECT_EQ(converter_.SMFBytes(), test::Smf(1, 480, {t0, t1}));
}

}  // namespace

namespace {

class XFRead : public test::SongTest {};

// Version IDs met while an SMF is read add up, in any chunk; the next read starts without them.
TEST_F(XFRead, VersionFlagsFromTheFile) {
    const std::string ih = test::Bytes({0x43, 0x7B, 0x00, 0x58, 0x46, 0x30, 0x32, 0x00, 0x01});
    // This differs from the first ID only in its last byte; the first is met in a track, this one
    // in an XFKM chunk.
    const std::string km = test::Bytes({0x43, 0x7B, 0x00, 0x58, 0x46, 0x30, 0x32, 0x00, 0x10});
    test::Track t0, chunk;
    t0.Meta(0, 0x7F, ih).End();
    chunk.Meta(0, 0x7F, km).End();
    ASSERT_TRUE(ReadBytes(test::Smf(1, 480, {t0}, test::Chunk("XFKM", chunk.Body()))));
    EXPECT_TRUE(song_.IsXFIH);
    EXPECT_TRUE(song_.IsXFKM);
    // This second read meets only the second ID, so the flag the first ID set must be clear.
    ASSERT_TRUE(ReadBytes(test::Smf(1, 480, {test::Track().Meta(0, 0x7F, km).End()})));
    EXPECT_FALSE(song_.IsXFIH);
    EXPECT_TRUE(song_.IsXFKM);
}

}  // namespace

namespace {

// Song order from any events: ascending by key, and events of equal keys keep the order they
// came in.
TEST(SortEventsByKey, SortsStablyWhateverTheRuns) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        const size_t n = rng() % 200;
        EventList events;
        std::map<const EventType*, size_t> cameAt;
        for (size_t i = 0; i < n; ++i) {
            auto e = test::Make<EventType>();
            // With only 8 times and 3 tracks, up to 199 events share few keys, so most ties test
            // stability.
            e->Time = static_cast<int32_t>(rng() % 8);
            e->TrackNumber = static_cast<int32_t>(rng() % 3);
            cameAt[e] = i;
            events.push_back(e);
        }
        // Every fifth round starts in key order already, and those rounds check only order and
        // permutation.
        if (round % 5 == 0) std::stable_sort(events.begin(), events.end(), KeyLess);
        const EventList original = events;
        SortEventsByKey(events);
        ASSERT_TRUE(std::is_permutation(events.begin(), events.end(), original.begin()));
        for (size_t i = 1; i < n; ++i) {
            EXPECT_FALSE(KeyLess(events[i], events[i - 1]));
            if (!KeyLess(events[i - 1], events[i]) && round % 5 != 0) {
                EXPECT_LT(cameAt[events[i - 1]], cameAt[events[i]]);
            }
        }
    }
}

}  // namespace
