// Writing a song as a Standard MIDI File while it is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory/Arena.h"
#include "model/Converter.h"
#include "model/Events.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

// The header counts tracks in 16 bits: more would be written with a wrong count. True, with
// the stop message shown, when there are more.
bool TooManyTracks(size_t tracks, const Song& song);

// Writes a song while it is read, a track at a time, so that a long song is never held whole.
// A write that keeps every track as it is (the song's own tracks, each in song order and ending
// with its end of track) writes each track as soon as it is read. A write that merges an SMF's
// tracks into one (format 0) or rebuilds them by channel keeps of each track only the bytes its
// events will be written with, and merges those once the read is over. The file is the one the
// song would give when read whole; what writing it has to say is said once the read is over, as
// it would be then.
class SmfStreamWriter : public TrackStream {
public:
    SmfStreamWriter(std::string outputPath, const OutputRequest& request, OutputPlace place = {});
    // Takes the tracks when the output is a new or regular file that can be written to the side
    // (so that a read that stops leaves it as it was) and no XF step is asked for.
    bool Begin(ByteReader& stream, Song& song) override;
    void Make(const ChunkMTrk& track, Song& local, TrackScratch& scratch, const HandOn& handOn,
              MadeTrack& made) const override;
    void PutAhead(const Piece& piece) override;
    void Put(MadeTrack& made, const Message::RecordingSink& said) override;
    // Once the read has ended well: writes what is left (the merged tracks, the XF chunks) and
    // puts the file in place; false, with the stop message shown, when it could not be written. A
    // writer not finished drops its file.
    bool Finish();
    // The events of the song's tracks that Finish has still to write (merged or by channel), each
    // with a yield of the song.
    size_t EventsLeft() const { return events_; }

private:
    // What the write makes of the song's tracks.
    enum class Shape {
        OwnTracks,  // each as it is
        Merged,     // one track of them all (format 0)
        ByChannel,  // one track per channel (format 1)
    };
    // A lane: the events of one song track bound for one track to be written (of one for Merged,
    // of kChannelLayout for ByChannel), as an SMF track body: the bytes each event writes itself
    // with, its delta time counted from the event before it in the lane. Ports and ends of track
    // are left out (each track written gets an end at the song's latest time). Lanes: those of
    // one song track, one per track to be written.
    using Lanes = std::vector<std::string>;
    struct Lane {
        size_t track;  // the song track's place among the tracks read
        std::string bytes;
    };
    // What the request makes of the song's tracks; false when it needs the song read whole.
    static bool ShapeFor(const Song& song, const OutputRequest& request, Shape& shape);
    // The lanes of a track, and the latest time of its events brought into latest; returns the
    // number of events in them.
    static size_t Encode(const ChunkMTrk& track, Shape shape, Song& song, Lanes& lanes,
                         int32_t& latest);
    // Keeps the lanes of the next track read, taking them out of lanes.
    void Keep(Lanes& lanes);
    // Writes the track merged from the lanes bound for it.
    void WriteMerged(const std::vector<Lane>& lanes, int32_t trackNumber);
    bool FinishMerged();
    // The track as the song's own tracks are written: its events in song order, and one end of
    // track, last (made in ends at its last event when it had none there).
    static void InSongOrder(const ChunkMTrk& track, ChunkMTrk& chunk, EventList& scratch,
                            Arena& ends);
    void WriteChunk(const ChunkMTrk& chunk);
    // Hands what is made to the file once it has grown, or (Flush) whatever has been made.
    void Spill();
    void Flush();

    std::string path_;
    OutputRequest request_;
    OutputPlace place_;
    Song* song_ = nullptr;
    OutputFile file_;
    ByteWriter out_;
    Message::RecordingSink said_;
    size_t tracks_ = 0;
    size_t handed_ = 0;  // bytes handed to the file so far
    Shape shape_ = Shape::OwnTracks;
    std::vector<std::vector<Lane>> lanes_;  // per track written, the lanes bound for it in order
    int32_t latest_ = 0;                    // the latest time of an event of the song's tracks
    size_t events_ = 0;                     // the events in the lanes
};
