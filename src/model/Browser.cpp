/*
 * Builds the event browser's rows: the track menu, and listings of one track, one XF chunk or the
 * whole song. Each listing is a header row followed by one row per event. Both vector-filling
 * functions pass a lambda that appends to the vector into the file-local List and ShowEvents,
 * which write every row through a RowOutput. The streaming Listing passes its stop flag, so a long
 * listing can be abandoned between events.
 */
#include "model/Browser.h"

#include "model/Song.h"
#include "model/Utility.h"

namespace Browser {

// Track numbers in the rows count from 1. The XF rows and their separator appear only when the
// song has at least one of the two chunks.
std::vector<std::string> TrackMenu(const Song& song) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < song.gMTrk.size(); ++i)
        rows.push_back("Track: " + Utility::IntText(int64_t(i) + 1) + ":" + song.gMTrk[i]->SeqName);
    if (song.gXFIH || song.gXFKM) {
        rows.push_back("-");
        if (song.gXFIH) rows.push_back("Track:XFIH");
        if (song.gXFKM) rows.push_back("Track:XFKM");
    }
    rows.push_back("-");
    rows.push_back("All Tracks");
    return rows;
}

namespace {

bool EndsWithEnd(const std::string& text) {
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "@END") == 0;
}

// Note-offs give no row, and an end of track only when it is the last event.
bool ShowEvents(const Song& song, const SlgSettings& settings, const EventList& events,
                const RowOutput& output, const std::atomic<bool>* stop) {
    // This early return is needed, since events.back() below would be undefined on an empty list.
    if (events.empty()) return true;
    // The stop flag is checked before each event but the last. The last event's row is written
    // even when its text is empty or ends in "@END".
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        std::string text = events[i]->MakeBrowserString(song, settings);
        if (!text.empty() && !EndsWithEnd(text)) output(text);
        song.Yield();
    }
    output(events.back()->MakeBrowserString(song, settings));
    return true;
}

bool List(const Song& song, const SlgSettings& settings, Choice choice, size_t trackIndex,
          const RowOutput& output, const std::atomic<bool>* stop) {
    const std::string separator(EventType::gSeparator);
    const ChunkMTrk* chunk = nullptr;
    switch (choice) {
        case Choice::All:
            output("@MTrk" + separator + "All");
            return ShowEvents(song, settings, song.gEvents, output, stop);
        case Choice::Track:
            // An index out of range writes nothing, not even the header, and still counts as
            // finished.
            if (trackIndex >= song.gMTrk.size()) return true;
            chunk = song.gMTrk[trackIndex].get();
            output("@" + chunk->Type + separator +
                   Utility::IntText(int64_t(chunk->TrackNumber) + 1));
            break;
        case Choice::XFIH:
        case Choice::XFKM:
            // A missing chunk likewise gives no header and returns true.
            chunk = (choice == Choice::XFIH ? song.gXFIH : song.gXFKM).get();
            if (!chunk) return true;
            output("@" + chunk->Type);
            break;
    }
    // Only the Track and XF cases reach here, always with chunk set; All has already returned.
    return ShowEvents(song, settings, chunk->Events, output, stop);
}

}  // namespace

void ShowEvents(const Song& song, const SlgSettings& settings, const EventList& events,
                std::vector<std::string>& rows) {
    // Without a stop flag the local ShowEvents always returns true, so its result is dropped.
    ShowEvents(
        song, settings, events, [&rows](std::string_view row) { rows.emplace_back(row); }, nullptr);
}

std::vector<std::string> Listing(const Song& song, const SlgSettings& settings, Choice choice,
                                 size_t trackIndex) {
    std::vector<std::string> rows;
    List(
        song, settings, choice, trackIndex,
        [&rows](std::string_view row) { rows.emplace_back(row); }, nullptr);
    return rows;
}

bool Listing(const Song& song, const SlgSettings& settings, Choice choice, size_t trackIndex,
             const RowOutput& output, const std::atomic<bool>& stop) {
    return List(song, settings, choice, trackIndex, output, &stop);
}

}  // namespace Browser
