// Writing the working header and tracks as an SLG document.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/Events.h"

// Time texts for the place a line is read back from. The reader numbers the first track
// section through the map it is building from that section's own time signatures, and every
// later section through the finished map; the writer numbers each line the same way, so every
// tick and every note length reads back unchanged, whichever track an event was moved to.
class SlgTimeContext {
public:
    SlgTimeContext();
    void BeginSection(bool first);
    // The time text of event e and, for a note, its duration text.
    void Times(const EventType& e, std::string& time, std::string& duration);

private:
    bool building_ = true;
    std::vector<BeatFrame> map_;
    BeatFrame current_;
    BeatFrame fallback_;
};

// Appends a track section; events are numbered through context.
void AppendTrackSection(std::string& out, const ChunkMTrk& track, SlgTimeContext& context);
