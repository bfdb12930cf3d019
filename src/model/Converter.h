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

// What a front end asks for; the core decides what the pipeline runs for the loaded song.
struct OutputRequest {
    WriteOptions::FileType fileType = WriteOptions::FileType::SMF;
    int format = -1;         // 0 or 1; -1: the song's own (a format 2 song keeps its tracks)
    bool byChannel = false;  // rebuild the tracks by channel
    bool xfText = false;     // XF style messages to text events (the window's cXFSM)
    bool lyrics = false;     // XF karaoke lyrics to lyric events (the window's cLyric)
};

// A note for an XF option that finds nothing to convert in the song (the output then equals
// the output without it); front ends show it with Message::DialogNoteShow or their own way.
struct OutputNote {
    std::string message;
    std::string explanation;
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

    // What the XF steps of the last Prepare converted.
    size_t StyleMessagesConverted = 0;  // style messages turned into text or marker events
    size_t LyricsExtracted = 0;         // karaoke lyrics turned into lyric events
    // The options of the last Prepare that found nothing to convert in the song, so that its
    // output equals the output without them: a song without style messages (in format 0: none in
    // the output track) for xfsm; a song without karaoke chunk, or in format 0 a chunk without
    // lyrics, for lyric.
    std::vector<OutputNote> NothingConverted(const WriteOptions& options) const;

private:
    void SortWorkingCopies();
};

// The pipeline options for the loaded song; false, with a one-line reason in `why`, when the
// request cannot be applied to it (for example a format a format 2 song cannot be written in).
// A free function, the one place where both front ends turn their choices into WriteOptions:
//   - format -1 is the song's own: 0 and 1 stay, a format 2 song keeps its tracks (format -1);
//     with byChannel it is format 1;
//   - a format 0 song written as format 1 is always rebuilt by channel;
//   - byChannel with format 0 is refused;
//   - a format 2 song: format 0 merges it (as any song), format 1 needs byChannel (without it
//     the song would keep its tracks and stay format 2), and kept as it is (format -1) it takes
//     no XF conversion (their steps run for format 0 or 1 only).
bool ResolveOutput(const OutputRequest& request, WriteOptions& options, std::string& why);

// Sorts keys ascending and carries the events along (ties keep their order).
void SortEventsByKey(std::vector<SortKey>& keys, std::vector<EventPtr>& events);
