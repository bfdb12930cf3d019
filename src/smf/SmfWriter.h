// Writing a song as a Standard MIDI File while it is read.
#pragma once

#include <string>

#include "model/Arena.h"
#include "model/Converter.h"
#include "model/Events.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

// The header counts tracks in 16 bits: more would be written with a wrong count. True, with
// the stop message shown, when there are more.
bool TooManyTracks(size_t tracks, const Song& song);

// Writes each track as soon as it is read, so that a long song is never held whole: for a
// write that keeps every track as it is (the song's own tracks, each in song order and ending
// with its end of track). The file is the one the song would give when read whole; what writing
// it has to say is said once the read is over, as it would be then.
class SmfStreamWriter : public TrackStream {
public:
    SmfStreamWriter(std::string outputPath, const OutputRequest& request);
    // Takes the tracks when the output is a new or regular file that can be written to the side
    // (so that a read that stops leaves it as it was).
    bool Begin(ByteReader& stream, Song& song) override;
    void Track(const ChunkMTrk& track) override;
    bool Renders() const override { return true; }
    Pieces Render(const ChunkMTrk& track, Song& local, TrackRoom& room) const override;
    void Put(const Pieces& bytes, const Message::RecordingSink& said) override;
    // Once the read has ended well: writes the XF chunks and puts the file in place; false, with
    // the stop message shown, when it could not be written. A writer not finished drops its file.
    bool Finish();

private:
    // The track as the song's own tracks are written: its events in song order, and one end of
    // track, last (made in ends at its last event when it had none there).
    static void InSongOrder(const ChunkMTrk& track, ChunkMTrk& chunk, EventList& scratch,
                            Arena& ends);
    void WriteChunk(const ChunkMTrk& chunk);
    void Spill();

    std::string path_;
    OutputRequest request_;
    Song* song_ = nullptr;
    OutputFile file_;
    ByteWriter out_;
    ChunkMTrk chunk_;    // the track being written, in song order
    EventList scratch_;  // room for sorting it
    Arena ends_;         // an end of track made for it
    Message::RecordingSink said_;
    size_t tracks_ = 0;
};
