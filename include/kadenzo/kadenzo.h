// Kadenzo as a library: read a MIDI song (a Standard MIDI File or an SLG document), look at its
// facts and events, and write it as SMF or SLG with the choices of the command line (format 0
// or 1, rebuilt by channel, XF texts and lyrics, the SLG settings). The outputs are byte for byte
// those of kadenzo-cli with the same options.
//
//     #include <kadenzo/kadenzo.h>
//
//     kadenzo::Song song;
//     if (!song.Read("song.mid")) return 1;          // song.ReadMessages() tells why
//     for (const kadenzo::Track& track : song.Tracks())
//         std::cout << track.number << " " << track.name << "\n";
//     kadenzo::WriteOptions slg;
//     slg.type = kadenzo::FileType::SLG;
//     song.Write("song.slg", slg);
//     kadenzo::WriteOptions smf0;
//     smf0.format = 0;
//     song.Write("song0.mid", smf0);
//
// Messages. Nothing is printed: every call that reads or writes returns a Result with the
// messages it gave, in order, as values (a stable code, kind, text, explanation and, for a
// reader's message, where in the input it arose). A problem with the input is a message, never an
// exception; the only exceptions are std::bad_alloc from the standard library's own containers in
// the value types below.
//
// Threads. The library keeps no state of its own but the language chosen with SetLanguage:
// different songs may be read, inspected and written on different threads at the same time. One
// song is used by one thread at a time.
//
// Texts. Event texts, lyrics and SysEx data are bytes, kept whatever their encoding (Shift_JIS
// in Japanese songs included); SLG lines hold them as they are. The library's message texts are
// UTF-8, in the language the program chose with SetLanguage (Japanese or English), by default
// the locale's as kadenzo-cli reads it: the texts kadenzo-cli prints with the same --lang. A
// program that switches on what happened compares Message::code, which is the same in every
// language.
//
// The host process. The library installs no signal handler and changes no environment variable,
// locale or other process-wide setting: a file is read into memory, never mapped, and the texts
// come from the library's own copy of the catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the shared library exports: the API below, nothing else of it.
#define KADENZO_API __attribute__((visibility("default")))

namespace kadenzo {

namespace detail {
struct SongState;
struct SongAccess;  // what the Python module, built from the same objects, sees of a song
}  // namespace detail

// The library's version, "MAJOR.MINOR.PATCH" (that of the package it came with).
KADENZO_API const char* Version();

// ---------------------------------------------------------------- language

enum class Language {
    Automatic,  // the locale's, as kadenzo-cli reads it (Japanese, or English for any other)
    Japanese,
    English,
};

// The language of the library's message texts from the next call on, for every song of the
// process. Automatic (the default) reads the locale's variables (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG) at each read or write, as kadenzo-cli does: Japanese under a Japanese locale, in the C
// and POSIX locales and where none is set, English under any other. Nothing of the process is
// changed (no environment variable, no locale); a call under way keeps the language it started
// with.
KADENZO_API void SetLanguage(Language language);
// The language chosen (Automatic until SetLanguage chose another).
KADENZO_API Language ChosenLanguage();
// The language texts are given in now: Japanese or English (Automatic resolved).
KADENZO_API Language TextLanguage();

// ---------------------------------------------------------------- messages

enum class MessageKind {
    Stop,     // "中止": the read or write was abandoned
    Caution,  // "警告": it went on past a problem (usually skipping the part at fault)
    Note,     // "注意": information
    Plain,    // a message without kind
};

struct KADENZO_API Message {
    MessageKind kind = MessageKind::Note;
    // What happened, as a short English identifier that stays the same in every language and
    // every version ("file_not_found", "not_midi", "data_byte_over_127", "same_as_input"; see
    // MessageCodes()). A plain message, which details the message before it, is "detail"; a text
    // the library has no code for is "other".
    std::string code;
    std::string text;
    std::string explanation;
    // Where in the input a reader's message arose, as the command line prints it: "track 2,
    // tick 480, byte 1234" in an SMF, "track 1, line 7" in an SLG document, "XFKM, line 40";
    // empty for a message that concerns no place (every message of a write).
    std::string where;
    // The same place in parts; -1 where a part is not known.
    std::string chunk;   // "MTrk", "XFIH" or "XFKM"; empty when not in a chunk
    int32_t track = -1;  // the track (an index of Song::Tracks()) when chunk is "MTrk"
    int64_t tick = -1;   // the time of the event being read
    int64_t byte = -1;   // its byte offset in the SMF
    int64_t line = -1;   // its line in the SLG document, from 1
    // The language of text and explanation (Japanese or English), that of KindText and Line.
    Language language = Language::Japanese;

    // "中止", "警告", "注意" ("Stop", "Caution", "Note" in English), or empty for a plain message.
    std::string_view KindText() const;
    // The message on one line as kadenzo-cli prints it after the file name: "警告: text
    // explanation (where)".
    std::string Line() const;
};

// A code a message may have, with its text (%1, %2 ... where values stand) in both languages.
struct MessageCodeInfo {
    std::string code;
    std::string japanese;
    std::string english;  // the Japanese text where the library has no English catalogue
};
// Every code the library's messages have, each once, in the order of the table that gives them.
KADENZO_API std::vector<MessageCodeInfo> MessageCodes();

// The step of a call that failed.
enum class Step { None, Read, Write };

// What a call gave: whether it did what was asked, and its messages in order.
struct KADENZO_API Result {
    bool ok = false;
    Step failed = Step::None;  // the step that stopped, when not ok
    // The options do not fit the song (for example format 1 for a format 2 song without
    // byChannel), or no song is loaded; the last message says why. Nothing was written.
    bool refused = false;
    std::vector<Message> messages;

    explicit operator bool() const { return ok; }
    bool HasStop() const;
    bool HasCaution() const;
};

// ---------------------------------------------------------------- options

enum class FileType { SMF, SLG };

// The file type kadenzo-cli writes for an output name: SLG for ".slg" and ".txt", SMF for
// anything else (".mid", ".midi", no extension), in any letter case.
KADENZO_API FileType TypeForPath(std::string_view path);

enum class CenterC {
    C3,  // note 60 is called C3 (the default)
    C4,
};

// How SLG text is written (and, for centerC, how an SLG document's note names are read).
struct SlgSettings {
    bool noComment = false;  // no comments (controller, instrument, maker, track names)
    bool endTime = false;    // the end-of-track line carries its time
    CenterC centerC = CenterC::C3;
    std::string creator;  // creator code of a written SLG file, where files have one
};

struct WriteOptions {
    FileType type = FileType::SMF;
    int format = -1;         // SMF format 0 or 1; -1: the song's own (format 2 keeps its tracks)
    bool byChannel = false;  // rebuild the tracks by channel (implies format 1)
    bool xfText = false;     // XF style messages to text and marker events
    bool lyrics = false;     // XF karaoke lyrics to lyric events
    SlgSettings slg;         // for SLG output
    // Song::Write: write over the file the song was read from (by any of its names). Without it
    // that write is refused, as kadenzo-cli, Convert and the window refuse it. Convert never
    // writes over its input.
    bool overwriteInput = false;
};

// ---------------------------------------------------------------- what a song holds

// The chunk numbers Song::Events takes beside the track indexes.
inline constexpr int kXFIH = -1;  // the XF information chunk
inline constexpr int kXFKM = -2;  // the XF karaoke chunk

struct Track {
    int number = 0;     // index from 0, or kXFIH / kXFKM
    std::string chunk;  // "MTrk", "XFIH" or "XFKM"
    std::string name;   // its first sequence or track name (bytes as in the song)
    size_t events = 0;  // number of events, note-offs and the end of track included
};

struct Facts {
    std::string name;               // the file's name without its folder ("-": standard input)
    FileType type = FileType::SMF;  // what was read
    int32_t format = 1;             // the SMF format of the song: 0, 1 or 2
    int32_t timeBase = 0;           // ticks per quarter note that the song's times are counted in
    int32_t division = 0;  // the header's division word (bit 15 set: SMPTE frames and ticks)
    size_t events = 0;     // events of the whole song
    size_t tracks = 0;
    bool hasXFIH = false;  // the song has an "XFIH" chunk
    bool hasXFKM = false;  // ... an "XFKM" chunk
    bool isXFIH = false;   // its XF version ID declares an information header
    bool isXFKM = false;   // ... and karaoke data
};

enum class EventKind {
    NoteOff,
    NoteOn,
    PolyPressure,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    SysEx,  // F0 or F7 (the first byte of bytes tells)
    Meta,   // the second byte of bytes is its type
};

// "note_off", "note_on", "poly_pressure", "control_change", "program_change",
// "channel_pressure", "pitch_bend", "sysex", "meta".
KADENZO_API std::string_view KindName(EventKind kind);

struct Event {
    int32_t tick = 0;
    std::string time;      // "001|1|000", numbered through the song's beat map
    int32_t channel = -1;  // 0-15 for channel messages (-1 for others)
    EventKind kind = EventKind::Meta;
    // The event as the SMF writer writes it, without its delta time: status and data bytes;
    // FF, type, length and data for a meta event; F0 or F7, length and data for SysEx.
    std::string bytes;
    // Its SLG line (lines joined by "\n" for long SysEx data); empty for a note-off, whose note
    // is written on the line of its note-on.
    std::string slg;
};

// A note: a note-on paired with its note-off as the SLG writer pairs them (a note-off ends the
// oldest open note of its channel and pitch), so that its length is the one the SLG line gives.
struct Note {
    int32_t track = 0;     // the track (an index of Song::Tracks())
    int32_t channel = 0;   // 0-15
    int32_t pitch = 0;     // 0-127 (60 is middle C)
    int32_t velocity = 0;  // 1-127
    // The program (0-127) of the last program change on the note's channel in its track, at or
    // before the note's start; -1 when there was none.
    int32_t program = -1;
    int64_t startTick = 0;
    int64_t endTick = 0;  // the note-off's tick; the end of its track for a held note
    double start = 0;     // seconds, through the song's tempo map
    double end = 0;
    bool held = false;  // a note-on that met no note-off: held to the end of its track
};

// A tempo change (a set-tempo meta event) of the song's tempo map.
struct TempoChange {
    int64_t tick = 0;
    double seconds = 0;      // its time through the map
    int32_t tempo = 500000;  // microseconds per quarter note
    double bpm = 120;        // quarter notes per minute
    int32_t track = 0;       // the track it stands in
};

// ---------------------------------------------------------------- the song

// A song moved from is empty, as a new song is: it reads again, its facts are the defaults, it
// has no tracks, notes or events, and a write is refused ("no_song").
class KADENZO_API Song {
public:
    Song();
    ~Song();
    Song(Song&&) noexcept;
    Song& operator=(Song&&) noexcept;
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // Reads a file ("-": standard input), an SMF or an SLG document by its first bytes; the
    // settings' centerC names the notes of an SLG document. On failure the song is empty. The
    // file is read into memory whole (at most 512 MB).
    Result Read(const std::string& path, const SlgSettings& settings = {});
    // The same from bytes in memory; name stands for the file in Facts().
    Result ReadBytes(std::string_view bytes, const SlgSettings& settings = {},
                     const std::string& name = {});
    // The messages of the last read.
    const std::vector<Message>& ReadMessages() const;

    bool Loaded() const;
    Facts GetFacts() const;
    // The ordinary tracks, in order.
    std::vector<Track> Tracks() const;
    // The XF chunks the song has: "XFIH", then "XFKM".
    std::vector<Track> XFChunks() const;
    // The events of a track (an index of Tracks()) or an XF chunk (kXFIH, kXFKM) in song
    // order, SLG lines written with settings; empty when there is no such track.
    std::vector<Event> Events(int track, const SlgSettings& settings = {}) const;
    // The path the song was read from; empty for a song read from bytes or standard input.
    std::string Path() const;

    // Time. Ticks are counted in seconds through the song's tempo map: its set-tempo events in
    // every track (120 quarter notes a minute before the first), or through the frames of an
    // SMPTE division.
    // The notes of every track in song order (by start; of one tick, by track, then as stored).
    std::vector<Note> Notes() const;
    // The set-tempo events in song order.
    std::vector<TempoChange> TempoChanges() const;
    // The tick of the song's last event (its last end of track), and its time in seconds (what
    // mido calls the length of a song).
    int64_t EndTick() const;
    double EndSeconds() const;
    // A tick in seconds.
    double Seconds(int64_t tick) const;

    // Writes the song to a file ("-": standard output). The file is written to the side and
    // takes its name only when complete; a failed write leaves what was there. The file the
    // song was read from is refused ("same_as_input") unless options.overwriteInput.
    Result Write(const std::string& path, const WriteOptions& options);
    // The same output as bytes (SMF) or text (SLG) in out.
    Result WriteBytes(std::string& out, const WriteOptions& options);

private:
    std::unique_ptr<detail::SongState> state_;
    friend struct detail::SongAccess;
    friend Result Convert(const std::string& input, const std::string& output,
                          const WriteOptions& options);
};

// Converts one file as kadenzo-cli INPUT -o OUTPUT does: refuses an output that is the input
// itself, reads, writes. The messages of both steps are in the result.
KADENZO_API Result Convert(const std::string& input, const std::string& output,
                           const WriteOptions& options);

}  // namespace kadenzo
