// The conversion driver: reads a file into the song, and writes the song through the
// transformations that the chosen options ask for. Both front ends use it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Events.h"

struct WriteOptions {
    enum class FileType { SMF, SLG };
    FileType fileType = FileType::SMF;
    // Output SMF format: 0 or 1, or -1 when neither is chosen (a format 2 song, which keeps its
    // own tracks).
    int format = 1;
    bool reConstruct = false;  // rebuild the tracks by channel
    bool lyric = false;        // extract XF karaoke lyrics
    bool xfsm = false;         // convert XF style messages to text events
};

class Converter {
public:
    // Working copies, rebuilt by every Write; they hold the song's own event objects.
    std::shared_ptr<ChunkMThd> MThd;
    std::vector<TrackPtr> MTrk;
    std::vector<TrackPtr> XFrk;
    std::vector<EventPtr> Events;
    std::vector<SortKey> SortOrder;

    // Empties the song state.
    static void Clear();

    // Reads the file into the song; false (with the song empty) when it could not be read.
    bool Read(const std::string& path);
    // The same for bytes already in memory (gF names them).
    bool ReadBytes(std::string bytes);
    // The body of a read once the file is open in gB and recognised.
    bool ReadThread();
    bool ReadSMF(ByteReader& stream);
    bool ReadSLG(ByteReader& stream);

    // Runs the write pipeline and writes the result to outputPath ("-": standard output).
    // False when nothing was written (no song, or a stop message was shown).
    bool Write(const WriteOptions& options, const std::string& outputPath);
    // Builds the working copies for the options without writing them.
    bool Prepare(const WriteOptions& options);
    bool WriteSMF(const std::string& outputPath);
    bool WriteSLG(const std::string& outputPath);

    // Output bytes of the working copies (for writers and tests).
    std::string SMFBytes() const;
    std::string SLGText() const;

    void EraseEndOfTrack();
    void ChangeTo0();
    void ChangeTo1();
    void KeepTrack();
    void XFAppendSM();
    void XFReplaceSM();
    void XFAppendLyric();
    void XFAppend0Lyric();

private:
    void SortWorkingCopies();
};

// Sorts keys ascending and carries the events along (ties keep their order).
void SortEventsByKey(std::vector<SortKey>& keys, std::vector<EventPtr>& events);
