// The conversion driver: reads a file into a song, and writes the song through the
// transformations that the chosen options ask for. Both front ends use it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/Events.h"
#include "model/SlgSettings.h"
#include "model/Song.h"
#include "platform/FileIO.h"
#include "threads/TrackWorkers.h"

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
// the output without it); front ends show it as a note.
struct OutputNote {
    std::string message;
    std::string explanation;
};

// What the front ends show of a song read: its name, type, format, tracks and XF content.
struct SongFacts {
    std::string name;  // the file's name without its folder ("-": standard input)
    bool isSMF = true;
    int32_t format = 1;
    int32_t timeBase = 0;
    size_t events = 0;
    std::vector<std::string> trackNames;  // one per track, in order
    bool hasXFIH = false;                 // the file has an "XFIH" chunk
    bool hasXFKM = false;                 // ... an "XFKM" chunk
    bool isXFIH = false;                  // its XF version ID declares an information header
    bool isXFKM = false;                  // ... and karaoke data
};
// The facts of a song read (a song without header gives the default facts).
SongFacts Facts(const Song& song);

// Takes the tracks of an SMF one by one as they are read, for a conversion that needs no more of
// the song than one track at a time. Each track read is made ready for the output (Make) and then
// written (Put), in track order; tracks after the first may be made on other threads meanwhile.
class TrackStream {
public:
    virtual ~TrackStream() = default;
    // Called once the header is read, the reader just past it (where it must be left); true
    // when the tracks are to be taken one by one.
    virtual bool Begin(ByteReader& stream, Song& song) = 0;
    // Makes what a track just read gives the output, with a song of the calling thread (its sink
    // keeps what is said) and scratch of that thread's own; full pieces of a long track may go to
    // handOn, in order, before it returns. The first track is made on the reading thread before
    // any other is read; the others on any thread.
    virtual void Make(const ChunkMTrk& track, Song& local, TrackScratch& scratch,
                      const HandOn& handOn, MadeTrack& made) const = 0;
    // Writes a piece of the oldest track handed on before the rest of it, on the reading thread.
    virtual void PutAhead(const Piece& piece) = 0;
    // Writes what a track made, in track order, on the reading thread, with what making it said.
    // The pieces left in made.bytes are room for later tracks.
    virtual void Put(MadeTrack& made, const Message::RecordingSink& said) = 0;
};

class Converter {
public:
    explicit Converter(Song& song);
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Song& song;

    // Working copies (the song's), rebuilt by every Write; they hold the song's own event
    // objects.
    std::shared_ptr<ChunkMThd>& MThd;
    std::vector<TrackPtr>& MTrk;
    std::vector<TrackPtr>& XFrk;
    EventList& Events;
    // The sort key of each element of Events, read from the event itself.
    const KeyList SortOrder{Events};
    // The events a write makes (ends of tracks, XF texts); emptied by the next write.
    Arena& WorkArena;
    // What the XF steps of the last Prepare converted.
    size_t& StyleMessagesConverted;  // style messages turned into text or marker events
    size_t& LyricsExtracted;         // karaoke lyrics turned into lyric events

    // Empties the song and its working copies.
    void Clear() { song.Clear(); }

    // Reads the file into the song, its note names with the settings' middle C; false (with the
    // song empty) when it could not be read.
    bool Read(const std::string& path, const SlgSettings& settings = {});
    // The same for bytes already in memory (gF names them).
    bool ReadBytes(std::string bytes, const SlgSettings& settings = {});
    // The read of a recognised input.
    bool ReadFrom(std::shared_ptr<ByteReader> input, const SlgSettings& settings);
    // The body of a read once the file is open in gB and recognised.
    bool ReadThread();
    bool ReadSMF(ByteReader& stream);
    bool ReadSLG(ByteReader& stream);
    // The size in bytes of the last file read (its bytes are let go once read).
    int64_t InputLength() const { return inputLength_; }
    // When set, an SMF read offers its tracks to it; when it takes them, the song keeps none of
    // their events (Streamed() tells).
    TrackStream* StreamTracks = nullptr;
    bool Streamed() const { return streamed_; }
    // Threads for a streamed read: tracks after the first are read and made ready on that many
    // threads besides the reading one, when the input has at least ParallelFrom bytes and the
    // track at least TrackAheadFrom (a shorter one costs less to read than to hand over). 1:
    // everything on the reading thread. From ParallelFrom on, the song's events are also taken
    // from large blocks.
    int TrackThreads = 1;
    size_t ParallelFrom = size_t(4) << 20;
    size_t TrackAheadFrom = size_t(64) << 10;

    // Where the files Write writes take their names (by default, each as it is committed).
    OutputPlace Outputs;

    // Runs the write pipeline and writes the result to outputPath ("-": standard output).
    // False when nothing was written (no song, or a stop message was shown).
    bool Write(const WriteOptions& options, const SlgSettings& settings,
               const std::string& outputPath);
    // Builds the working copies for the options without writing them (style messages become
    // texts with the settings' middle C).
    bool Prepare(const WriteOptions& options, const SlgSettings& settings = {});
    bool WriteSMF(const std::string& outputPath);
    bool WriteSLG(const std::string& outputPath, const SlgSettings& settings);

    // Output bytes of the working copies (for writers and tests).
    std::string SMFBytes() const;
    std::string SLGText(const SlgSettings& settings = {}) const;

    void EraseEndOfTrack();
    void ChangeTo0();
    void ChangeTo1();
    void KeepTrack();
    void XFAppendSM(int32_t centerC);
    void XFReplaceSM(int32_t centerC);
    void XFAppendLyric();
    void XFAppend0Lyric();

    // The list the steps of the last Prepare worked on: a copy of Events, or of the song's own
    // list when no step had to change it (without the ends of tracks a step erased).
    EventList WorkingEvents() const;

    // A new event of class T for this write.
    template <class T, class... Args>
    T* NewWorkEvent(Args&&... args) {
        return EventType::New<T>(WorkArena, std::forward<Args>(args)...);
    }

    // The options of the last Prepare that found nothing to convert in the song, so that its
    // output equals the output without them: a song without style messages (in format 0: none in
    // the output track) for xfsm; a song without karaoke chunk, or in format 0 a chunk without
    // lyrics, for lyric.
    std::vector<OutputNote> NothingConverted(const WriteOptions& options) const;

private:
    // The chunks of a read, registered in the song as they come. In a streamed read each track
    // is handed to the stream once read and its events are let go, their list and room used
    // again for the next track.
    class ChunkReading {
    public:
        // How a track is read where its reader starts: with the song of the thread that reads
        // it and a reader of its own.
        using ReadOn = std::function<bool(ChunkMTrk&, Song&, ByteReader&)>;
        ChunkReading(Converter& converter, ByteReader& stream, ReadOn read);
        // Reads a chunk of type ("MTrk", "XFIH", "XFKM") into a new chunk of the song through
        // read. keepFirst: a streamed first track keeps its events (its time signatures number
        // the later tracks' lines); otherwise the map goes with each track's events.
        bool Read(const std::string& type, bool keepFirst,
                  const std::function<bool(ChunkMTrk&)>& read);
        // The song's list is to be made of the chunks read, each in song order or to be sorted.
        void Done(bool inSongOrder);

        // Whether tracks may be read on other threads from here on: a large streamed read whose
        // first track is read, with threads to spare.
        bool MayGoAhead() const;
        // Whether the next track, of about bytes of input, is to be read on another thread; a
        // short track is read here, where it costs less than handing it over.
        bool Ahead(size_t bytes);
        // Hands the track whose reader starts at start to another thread; the reading thread
        // goes on at expectedEnd (a track that ends elsewhere undoes what came after it).
        void HandOff(size_t start, size_t expectedEnd, int64_t startLine);
        // Takes the tracks handed off back, in order, until no more than keep are away: their
        // messages said, their bytes written. Stopped: a track stopped the read. Moved: a track
        // ended elsewhere than its reading thread went on from, which goes on at movedTo.
        enum class Taken { Fine, Stopped, Moved };
        Taken TakeBack(size_t keep, size_t& movedTo);

    private:
        Converter& converter_;
        ByteReader& stream_;
        ReadOn read_;
        std::vector<TrackPtr> chunks_;  // every chunk read, a replaced XF chunk included
        EventList spare_;
        PiecePool pieces_;
        TrackScratch scratch_;  // the reading thread's own
        std::unique_ptr<TrackWorkers> workers_;
        bool noWorkers_ = false;  // the system gave no thread
    };

    int64_t inputLength_ = 0;
    bool streamed_ = false;
    void SortWorkingCopies();
    // The working list as the steps read it: the song's own list until a step changes it, so
    // that a write that only reads it does not copy it.
    const EventList& Working() const { return song.Work.fromSong ? song.gEvents.List() : Events; }
    // Calls f(e) for each event of the working list in order, without making the song's list
    // when it is still to be merged.
    template <class F>
    void ForEachWorking(F f) const;
    // Makes Events the working list (a copy of the song's list without what was erased), for a
    // step that changes it.
    void Materialize();
    // An event that a step erased from the working list while it was still the song's own.
    bool Erased(const EventType& e) const;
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
bool ResolveOutput(const Song& song, const OutputRequest& request, WriteOptions& options,
                   std::string& why);

// True when the request writes the loaded song's own tracks as they are, with no step between:
// what a writer that works while the song is read can give.
bool KeepsItsTracks(const Song& song, const OutputRequest& request);

// The header a write gives the song read: its division word, the format and number of tracks
// written, and the header length (a length kept from the input tells the SLG writer to caution).
ChunkMThd OutputHeader(const ChunkMThd& song, int32_t format, int32_t tracks, int32_t length = 6);

// A MIDI port meta event: a merged or by-channel song leaves it out.
bool IsMidiPort(const EventType& e);

// The track of a song rebuilt by channel that an event goes to, of kChannelLayout: 0 the
// conductor track (tempo, meter, key, copyright, and events of no channel), 1 system exclusive,
// 2 to 17 channels 1 to 16. The tracks left empty are not written.
constexpr size_t kChannelLayout = 18;
size_t ChannelLayoutIndex(const EventType& e);

// Puts the end of track of a list last: an end standing elsewhere is taken out, and what make
// gives (from the time of the list's last event and the end taken out, none when there was none)
// goes last; a null from make adds nothing.
void EndOfTrackLast(EventList& events,
                    const std::function<EventPtr(int32_t lastTime, EventPtr end)>& make);

// Sorts events by their sort keys, ascending; events of equal keys keep their order. scratch,
// when given, is room for the merges that a caller sorting list after list keeps (the two lists
// may come back swapped).
void SortEventsByKey(EventList& events, EventList* scratch = nullptr);
