// Writing the working header and tracks as an SLG document.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Converter.h"
#include "model/Events.h"
#include "model/MusicalTime.h"
#include "platform/FileIO.h"

// Time texts for the place a line is read back from. The reader numbers the first track
// section through the map it is building from that section's own time signatures, and every
// later section through the finished map; the writer numbers each line the same way, so every
// tick and every note length reads back unchanged, whichever track an event was moved to.
class SlgTimeContext {
public:
    explicit SlgTimeContext(const Song& song);
    // A context for a later section, from one whose first section is written: the map it made
    // is shared by every later section.
    SlgTimeContext(const SlgTimeContext& other);
    SlgTimeContext& operator=(const SlgTimeContext&) = delete;
    // A section begins: the first of the document, and whether it is a track (only the first
    // track section's time signatures make the map; a first XF section, in a song without
    // tracks, is numbered in 4/4 throughout, as the reader numbers it).
    void BeginSection(bool first, bool track);
    // The time text of event e and, for a note, its length (empty when it has none), valid until
    // the next call.
    LineTimes Times(const EventType& e);

private:
    bool building_ = true;
    bool mapping_ = true;  // the section being built adds its time signatures to the map
    // Shared by the contexts copied from this one (a long first track makes a long map), and
    // copied only if one of them should add to it.
    std::shared_ptr<std::vector<BeatFrame>> map_ = std::make_shared<std::vector<BeatFrame>>();
    BeatFrame current_;
    BeatFrame fallback_;
    std::unique_ptr<MusicalTime::CompleteMapCursor> cursor_;
    bool cached_ = false;  // time_ holds the text of cachedTick_
    int32_t cachedTick_ = 0;
    size_t cachedLength_ = 0;
    BeatFrame cachedFrame_;
    char time_[64];
    char duration_[64];
    int32_t timeBase_;
};

// Appends a track section; events are numbered through context. spill, when given, is called
// whenever out has grown past a piece worth writing, so that a long track is never held whole.
// cancellable: stops (false) once the song's read is cancelled.
bool AppendTrackSection(std::string& out, const ChunkMTrk& track, SlgTimeContext& context,
                        const Song& song, const SlgSettings& settings,
                        const std::function<void()>& spill = {}, bool cancellable = false);

// Writes an SMF as SLG while it is read, one track at a time, so that a long song is never held
// whole: for a write that keeps every track as it is. The document is the one the song would
// give when read whole and written with its own tracks.
class SlgStreamWriter : public TrackStream {
public:
    SlgStreamWriter(std::string outputPath, const OutputRequest& request,
                    const SlgSettings& settings, OutputPlace place = {});
    // Takes the tracks when the output is a new or regular file that can be written to the side
    // (so that a read that stops leaves it as it was) and the header needs no caution.
    bool Begin(ByteReader& stream, Song& song) override;
    void Make(const ChunkMTrk& track, Song& local, TrackScratch& scratch, const HandOn& handOn,
              MadeTrack& made) const override;
    void PutAhead(const Piece& piece) override;
    void Put(MadeTrack& made, const Message::RecordingSink& said) override;
    // Once the read has ended well: writes the XF chunks and puts the file in place; false, with
    // the stop message shown, when it could not be written. A writer not finished drops its file.
    bool Finish();

private:
    std::string HeaderText(int32_t tracks) const;

    std::string path_;
    OutputRequest request_;
    SlgSettings settings_;
    OutputPlace place_;
    Song* song_ = nullptr;
    OutputFile file_;
    // Numbers the lines: the first track makes its map, which the later ones share.
    std::unique_ptr<SlgTimeContext> context_;
    std::string header_;  // as written, with the number of tracks the chunks promised
};
