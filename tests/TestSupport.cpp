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

}  // namespace test
