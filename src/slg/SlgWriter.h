// Writing the working header and tracks as an SLG document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Events.h"
#include "model/MusicalTime.h"

// Time texts for the place a line is read back from. The reader numbers the first track
// section through the map it is building from that section's own time signatures, and every
// later section through the finished map; the writer numbers each line the same way, so every
// tick and every note length reads back unchanged, whichever track an event was moved to.
class SlgTimeContext {
public:
    SlgTimeContext();
    void BeginSection(bool first);
    // The time text of event e and, for a note, its length (empty when it has none), valid until
    // the next call.
    LineTimes Times(const EventType& e);

private:
    bool building_ = true;
    std::vector<BeatFrame> map_;
    BeatFrame current_;
    BeatFrame fallback_;
    std::unique_ptr<MusicalTime::CompleteMapCursor> cursor_;
    bool cached_ = false;  // time_ holds the text of cachedTick_
    int32_t cachedTick_ = 0;
    size_t cachedLength_ = 0;
    BeatFrame cachedFrame_;
    char time_[64];
    char duration_[64];
};

// Appends a track section; events are numbered through context. spill, when given, is called
// whenever out has grown past a piece worth writing, so that a long track is never held whole.
void AppendTrackSection(std::string& out, const ChunkMTrk& track, SlgTimeContext& context,
                        const std::function<void()>& spill = {});
