#include "TestSupport.h"

#include "vocabulary/MusicNote.h"

namespace test {

void SongTest::ResetSettings() {
    Parametor::pNoComment = false;
    Parametor::pAppendTimeToEnd = false;
    Parametor::pCreator.clear();
    MusicNote::pCenterC = 0;
    MyGlobal::gEndOfTrack = 0;
    MyGlobal::gEndOfTrackString.clear();
}

void SongTest::ExpectSongEmpty() {
    using namespace MyGlobal;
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
