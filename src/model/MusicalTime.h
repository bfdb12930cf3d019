// Musical time: ticks <-> "measure|beat|tick" through the beat map, note durations as
// "beats|ticks", and the beat-map protocol the readers run at each track start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Events.h"

class Song;

namespace MusicalTime {

// The default 4/4 entry at a time base: tick 0, measure 1.
BeatFrame DefaultFrame(int32_t timeBase);

// Beat and measure lengths of a time signature nn/2^dd at a time base.
void Resolutions(int32_t timeBase, uint8_t nn, uint8_t dd, int32_t& beatReso, int32_t& measureReso);

// The map entry a time signature nn/2^dd at time makes after previous (none for the first
// entry): its lengths, and its measure counted on from previous's.
BeatFrame NextEntry(int32_t timeBase, const BeatFrame* previous, int32_t time, uint8_t nn,
                    uint8_t dd);

// "001|1|000": measure and tick at least three digits, a minus sign before the padding.
void AppendTimeString(std::string& out, int64_t measure, int64_t beat, int64_t tick);
// The same written at p (room for 64 characters); returns the end.
char* PutTimeString(char* p, int64_t measure, int64_t beat, int64_t tick);
// Tick to text with one entry, written at p (room for 64 characters); returns the end.
char* PutTickText(char* p, const BeatFrame& frame, int32_t tick);
// A note length at p (room for 64 characters); returns the end.
char* PutDurationText(char* p, int32_t ticks, int32_t beatReso);

// Numbering through a finished map for a track whose ticks mostly come in order: the entry of
// the previous tick is tried first. Gives what AppendCompleteMapText gives.
class CompleteMapCursor {
public:
    explicit CompleteMapCursor(const std::vector<BeatFrame>& map, const BeatFrame& fallback);
    // Writes the text of tick at p (room for 64 characters) and returns the end; frame is the
    // entry that a note's length is counted in.
    char* Put(char* p, int32_t tick, BeatFrame& frame);

private:
    const std::vector<BeatFrame>& map_;
    BeatFrame fallback_;
    size_t entry_ = 0;
    bool ordered_ = true;  // times and measures never go down along the map
};
std::string TimeText(int64_t measure, int64_t beat, int64_t tick);

// Tick to text with one entry (measure from the entry, no map lookup).
void AppendTickText(std::string& out, const BeatFrame& frame, int32_t tick);

// Text to tick with one entry.
int32_t TextToTick(const BeatFrame& frame, std::string_view text);
// The same with the text already split into its parts.
int32_t PartsToTick(const BeatFrame& frame, double measure, double beat, double tick);

// Splits a time text into measure, beat and tick; missing parts read as 0.
void ParseTimeString(std::string_view text, double& measure, double& beat, double& tick);

// Numbering of a tick through a complete map (any track but the first): the text, and the
// entry whose beat length counts a note's duration when the text is read back.
// An empty map numbers with fallback.
BeatFrame AppendCompleteMapText(std::string& out, const std::vector<BeatFrame>& map,
                                const BeatFrame& fallback, int32_t tick);

// The entry a complete map reads a time text with: the last entry whose measure is not greater
// than the measure read (the first entry when there is none).
BeatFrame EntryForMeasure(const std::vector<BeatFrame>& map, const BeatFrame& fallback,
                          double measure);
// EntryForMeasure through the song's map, for the reader (lines of one measure follow each other:
// the last answer is kept for the same question).
BeatFrame SongEntryForMeasure(Song& song, double measure);

// "  1|000": beats right-aligned in three characters, ticks at least three digits.
void AppendDurationText(std::string& out, int32_t ticks, int32_t beatReso);
std::string DurationText(int32_t ticks, int32_t beatReso);
int32_t DurationTicks(std::string_view text, int32_t beatReso);

// Beat-map set-up at the start of a track or XF chunk being read. Track 0 starts from a new
// default entry; any other chunk from the first entry of the map, or from the default entry
// when the map is empty (a time signature is optional).
void StartTrack(Song& song, int32_t trackNumber);

// The entry that numbers an event of the song, and its time text when text is given: for the
// first track the entry in effect when the event was read (the last time signature read before
// it), for every other chunk the finished map, as the readers number them.
BeatFrame NumberingFrame(const Song& song, const EventType& e, std::string* text = nullptr);

}  // namespace MusicalTime
