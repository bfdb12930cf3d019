// The Python module kadenzo over the C++ API, with a look behind it at the song's events (the
// module is built from the same objects as the library): events are made one at a time when
// asked for, their texts (the SLG line, the time text) only when those are asked for, and the
// notes of a song come as NumPy arrays without a Python object per note.
//
// Reading, writing and converting run without the GIL, so threads convert in parallel; one song
// is used by one thread at a time (its lock). Texts (SLG, names, messages) are str decoded from
// UTF-8 with "surrogateescape": bytes of other encodings in a song (Shift_JIS lyrics) come back
// unchanged with text.encode("utf-8", "surrogateescape").
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kadenzo/kadenzo.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/SongState.h"
#include "memory/BigMemory.h"
#include "platform/ByteStream.h"

namespace py = pybind11;

namespace {

using kadenzo::detail::SongAccess;
using kadenzo::detail::SongState;

// ---------------------------------------------------------------- values

py::str Text(std::string_view bytes) {
    PyObject* text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()),
                                          "surrogateescape");
    // A null result means Python already holds a pending exception (memory, for example).
    // error_already_set carries it to the caller unchanged.
    if (!text) throw py::error_already_set();
    // The decode returned a new reference, so it is stolen rather than borrowed; the returned str
    // owns it.
    return py::reinterpret_steal<py::str>(text);
}

// The library marks an unknown part of a place with -1. Any negative value becomes None and any
// other value an int: a track of -1 gives None, 0 gives 0.
py::object Part(int64_t value) {
    return value < 0 ? py::object(py::none()) : py::object(py::int_(value));
}

// The words are the same in every language, unlike KindText. Plain, and any kind not listed, falls
// to "plain".
const char* KindWord(kadenzo::MessageKind kind) {
    switch (kind) {
        case kadenzo::MessageKind::Stop:
            return "stop";
        case kadenzo::MessageKind::Caution:
            return "caution";
        case kadenzo::MessageKind::Note:
            return "note";
        default:
            return "plain";
    }
}

// Automatic, and anything else not listed, gives "auto". _get_language can return it, but a
// Message's own language is only ever Japanese or English.
const char* LanguageWord(kadenzo::Language language) {
    switch (language) {
        case kadenzo::Language::Japanese:
            return "ja";
        case kadenzo::Language::English:
            return "en";
        default:
            return "auto";
    }
}

// Builds a new Python list with one bound Message per library message, in the same order. Raise
// uses it for .messages, and the properties and functions use it to return messages.
py::list MessageList(const std::vector<kadenzo::Message>& messages) {
    py::list list;
    for (const kadenzo::Message& m : messages)
        list.append(py::cast(m));
    return list;
}

// A path's bytes as the file system has them (a name that is not UTF-8 included). A NUL byte is
// refused as open() refuses it: no file has such a name, and the system would cut it there.
std::string PathOf(const py::object& path) {
    // os.fspath accepts a str or an os.PathLike. os.fsencode returns bytes unchanged and encodes a
    // str with the file system's encoding and error handler, so a name that Python decoded with
    // surrogateescape gets its original bytes back.
    const py::object os = py::module_::import("os");
    const std::string bytes = py::cast<std::string>(os.attr("fsencode")(os.attr("fspath")(path)));
    // A NUL would end the name early at the system call, so a name with one is refused before any
    // file is touched.
    if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
    return bytes;
}

// The path as a str, for the errors that name it.
py::object PathName(const std::string& path) {
    // This reverses PathOf: os.fsdecode gives a str, with surrogate escapes where the bytes are
    // not in the file system encoding. The errors use it for .filename, and Song.path uses it too.
    return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

// ---------------------------------------------------------------- errors

// Raises the error of a call that failed, carrying its messages and the file it concerns: its
// text is the stop message's line (the last message's when there is none) after the file's name.
// A file that is not there, a folder and a file that may not be read raise errors that are also
// FileNotFoundError, IsADirectoryError and PermissionError.
[[noreturn]] void Raise(const kadenzo::Result& result, const py::object& filename) {
    // The exception types exist only as attributes of the module itself, set up in the module's
    // init, so they are looked up there each time.
    const py::module_ module = py::module_::import("kadenzo");
    // The first Stop message names the error. With no Stop, the last message is used, and with no
    // messages at all there is none and the code is "other".
    const kadenzo::Message* stop = nullptr;
    for (const kadenzo::Message& m : result.messages)
        if (m.kind == kadenzo::MessageKind::Stop) {
            stop = &m;
            break;
        }
    // A failure without a Stop is, for example, a refusal, where the header's Result says the last
    // message gives the reason.
    if (!stop && !result.messages.empty()) stop = &result.messages.back();
    // The code is copied from the chosen message so the errors carry it whatever the language of
    // the texts.
    const std::string code = stop ? stop->code : "other";
    // The OS-error subclasses apply only when the read step failed. A Step::None failure, which a
    // refusal can give, counts as a write below.
    const bool read = result.failed == kadenzo::Step::Read;
    py::object error;
    struct OsKind {
        const char* code;
        const char* type;
        int number;
    };
    // Each code the system gives for an unreadable path is matched with the module's subclass and
    // the errno. Built with (errno, text, filename), these subclasses behave like the OSError
    // family: e.errno, e.strerror and e.filename are set, and catching FileNotFoundError also
    // catches them.
    static constexpr OsKind kOsKinds[] = {{"file_not_found", "ReadFileNotFoundError", ENOENT},
                                          {"is_a_directory", "ReadIsADirectoryError", EISDIR},
                                          {"permission_denied", "ReadPermissionError", EACCES}};
    for (const OsKind& kind : kOsKinds)
        if (read && code == kind.code && !filename.is_none()) {
            // Only the text and explanation go in, without "where". OSError's own str already
            // shows the errno and the filename, as in "[Errno 2] text: 'song.mid'".
            std::string text = stop->text;
            if (!stop->explanation.empty()) text += " " + stop->explanation;
            error = module.attr(kind.type)(kind.number, Text(text), filename);
        }
    if (!error) {
        // Without a message the text is just "failed". The line is the message as kadenzo-cli
        // prints it, such as "中止: text explanation".
        py::str line = Text(stop ? stop->Line() : std::string("failed"));
        // A named file is put first, as the command line does: "song.mid: 中止: ...".
        if (!filename.is_none()) line = py::str("{}: {}").format(filename, line);
        // ReadError for a failed read and WriteError for anything else, refusals included. Both
        // derive from kadenzo.Error.
        error = module.attr(read ? "ReadError" : "WriteError")(line);
        // The non-OSError classes have no built-in filename field, so it is set by hand. It is
        // None for bytes in memory.
        error.attr("filename") = filename;
    }
    // Set on both branches, so every error from this module has .messages and .code whatever its
    // class.
    error.attr("messages") = MessageList(result.messages);
    error.attr("code") = code;
    // The exception instance is made pending with its own type, and error_already_set hands that
    // exact object back to Python, so the subclass and its attributes survive the trip through
    // C++.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// Only a result that is not ok raises. Cautions and notes in a successful result stay in the
// returned messages.
void RaiseFor(const kadenzo::Result& result, const py::object& filename = py::none()) {
    if (!result.ok) Raise(result, filename);
}

// ---------------------------------------------------------------- options

kadenzo::CenterC CenterCFrom(const std::string& name) {
    // Only these four spellings are accepted; "c3" and "C3" mean the same. Any other value raises
    // ValueError before anything is read or written.
    if (name == "C3" || name == "c3") return kadenzo::CenterC::C3;
    if (name == "C4" || name == "c4") return kadenzo::CenterC::C4;
    throw py::value_error("center_c must be \"C3\" or \"C4\", not \"" + name + "\"");
}

// endTime applies only to writing, and centerC to both writing lines and reading SLG note names.
// The creator stays empty because the Python API offers no way to set it.
kadenzo::SlgSettings Settings(bool noComment, bool endTime, const std::string& centerC) {
    kadenzo::SlgSettings settings;
    settings.noComment = noComment;
    settings.endTime = endTime;
    settings.centerC = CenterCFrom(centerC);
    return settings;
}

// Python's None becomes -1, the song's own format, so a format 2 song keeps its tracks. The value
// 2 cannot be asked for here; only 0, 1 and None pass.
kadenzo::WriteOptions Options(kadenzo::FileType type, std::optional<int> format, bool byChannel,
                              bool xfText, bool lyrics, const kadenzo::SlgSettings& settings) {
    if (format && *format != 0 && *format != 1)
        throw py::value_error("format must be 0, 1 or None, not " + std::to_string(*format));
    kadenzo::WriteOptions options;
    options.type = type;
    // For example format=None gives -1, and format=0 gives 0, which merges the tracks.
    options.format = format ? *format : -1;
    options.byChannel = byChannel;
    options.xfText = xfText;
    options.lyrics = lyrics;
    options.slg = settings;
    return options;
}

// Without a type the output name's extension decides, as kadenzo-cli does: "out.TXT" gives SLG,
// "out" gives SMF. A type given by hand accepts only all lower or all upper case.
kadenzo::FileType TypeFrom(const std::optional<std::string>& type, const std::string& path) {
    if (!type) return kadenzo::TypeForPath(path);
    if (*type == "smf" || *type == "SMF") return kadenzo::FileType::SMF;
    if (*type == "slg" || *type == "SLG") return kadenzo::FileType::SLG;
    throw py::value_error("type must be \"smf\", \"slg\" or None, not \"" + *type + "\"");
}

// ---------------------------------------------------------------- the song

// A track's events as the module hands them out: in song order, with the bytes of each as the
// SMF writer writes them, made once.
struct TrackCache {
    // A track index from 0, or kXFIH (-1) or kXFKM (-2) for an XF chunk.
    int track = 0;
    // Shared with the song's state, or an empty list when there is no such track. The cache's
    // shares keep the list alive while any sequence or event sequence still uses it.
    std::shared_ptr<const EventList> events;
    // The SMF bytes of every event one after another, each without its delta time.
    std::string bytes;
    // Event i occupies bytes[offsets[i], offsets[i+1]). Three events of 3, 2 and 5 bytes give the
    // offsets 0, 3, 5, 10.
    std::vector<uint32_t> offsets;  // one more than there are events

    // Returns a view into bytes that is valid as long as this cache lives; MakeEvent copies it
    // into the event.
    std::string_view BytesOf(size_t i) const {
        return std::string_view(bytes).substr(offsets[i], offsets[i + 1] - offsets[i]);
    }
};

// A song of Python's: the library's song behind the lock that keeps it to one thread at a time,
// with what is worked out from it once.
struct PySong {
    // The library song. Only code running under mutex touches it, except the members read after
    // the read has finished.
    kadenzo::Song song;
    // Guards song and writeMessages, and the caches that Track, Notes and Tempo fill while locked.
    std::mutex mutex;
    // Messages of the last write, replaced under the lock by every write, whether it failed or
    // succeeded.
    std::vector<kadenzo::Message> writeMessages;
    // Copied once by AfterRead after a successful read. The properties read it without the lock
    // because nothing changes it afterwards.
    kadenzo::Facts facts;
    std::string centerC = "C3";  // the read's option, for a pickle
    // What a pickled song brings back beside its SMF bytes: the type it was read as and the
    // messages of that read.
    std::optional<kadenzo::FileType> type;
    std::optional<std::vector<kadenzo::Message>> readMessages;
    // Worked out when first asked for.
    std::map<int, std::shared_ptr<const TrackCache>> tracks;
    std::shared_ptr<const kadenzo::detail::NoteList> notes;
    // Points into the song's state. It is fetched once under the lock, and after that Tempo
    // returns it without the lock.
    const kadenzo::detail::TempoMap* tempo = nullptr;

    // f(song) under the lock, the GIL let go meanwhile (another thread may hold the lock for a
    // long conversion).
    template <class F>
    auto Locked(F f) {
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> lock(mutex);
        return f(song);
    }

    // The state's own song object, which the event methods need for time text and SLG lines. The
    // PyEvent helpers call it only inside Locked.
    const ::Song& Core() const { return SongAccess::State(song)->song; }

    // Runs a write without the GIL; raises WriteError when it failed.
    kadenzo::Result Write(const std::function<kadenzo::Result(kadenzo::Song&)>& write,
                          const py::object& filename = py::none()) {
        // The write runs under the lock and without the GIL. writeMessages is set before the
        // result leaves the lock, so write_messages shows even a failed write's messages.
        kadenzo::Result result = Locked([&](kadenzo::Song& s) {
            kadenzo::Result r = write(s);
            writeMessages = r.messages;
            return r;
        });
        // Raises WriteError (or ReadError for a failed read step) after the lock and the GIL are
        // back. The filename names the target for file writes and is None for bytes.
        RaiseFor(result, filename);
        return result;
    }

    // Builds a track's cache once per number, under the lock. A second call, from any sequence or
    // property, gets the same shared cache.
    std::shared_ptr<const TrackCache> Track(int number) {
        return Locked([&](kadenzo::Song& s) -> std::shared_ptr<const TrackCache> {
            auto known = tracks.find(number);
            if (known != tracks.end()) return known->second;
            SongState* state = SongAccess::State(s);
            auto cache = std::make_shared<TrackCache>();
            cache->track = number;
            // A null state, like an unknown number, leaves events empty, so the loop below never
            // reaches state->song.
            cache->events = state ? state->TrackList(number) : nullptr;
            if (!cache->events) cache->events = std::make_shared<const EventList>();
            // One offset per event plus the leading 0, so offsets always has size events + 1, even
            // when there are no events.
            cache->offsets.reserve(cache->events->size() + 1);
            cache->offsets.push_back(0);
            ByteWriter writer;
            for (const EventPtr e : *cache->events) {
                // The writer's own bytes, at a delta time of 0 (one byte, left out).
                writer.Clear();
                // Passing the event's own time as the previous time makes the delta 0. A delta of
                // 0 is written as the single byte 00.
                e->WriteSMF(writer, e->Time, state->song);
                // The writer's first byte, that one-byte delta, is skipped, so the cache holds
                // status and data as Event.bytes documents them.
                cache->bytes.append(writer.Bytes(), 1);
                // The running end of bytes becomes the next event's start. The offsets are 32-bit.
                cache->offsets.push_back(static_cast<uint32_t>(cache->bytes.size()));
            }
            // Stored before returning, so every later call for this number shares the same list
            // and the same bytes.
            tracks[number] = cache;
            return cache;
        });
    }

    const kadenzo::detail::TempoMap& Tempo() {
        // The state's tempo map is fetched once under the lock. Seconds on events and songs then
        // uses it without locking.
        if (!tempo) tempo = Locked([](kadenzo::Song& s) { return &SongAccess::State(s)->Tempo(); });
        return *tempo;
    }

    std::shared_ptr<const kadenzo::detail::NoteList> Notes() {
        if (!notes)
            notes = Locked([](kadenzo::Song& s) {
                return std::make_shared<const kadenzo::detail::NoteList>(
                    SongAccess::State(s)->Notes());
            });
        return notes;
    }

    // The type it was first read as: the pickled one if the song was unpickled, otherwise what the
    // read found.
    kadenzo::FileType Type() const { return type ? *type : facts.type; }
    const std::vector<kadenzo::Message>& ReadMessages() const {
        // An unpickled song shows the messages of its original read, not those of reading its SMF
        // copy.
        return readMessages ? *readMessages : song.ReadMessages();
    }
};
using SongPtr = std::shared_ptr<PySong>;

// The SLG settings an event's line is written with: bit 0 no comment, bit 1 middle C is C4.
uint8_t LineSettings(bool noComment, const std::string& centerC) {
    // Packs the two settings an event's SLG line depends on into a byte: bit 0 for no comment, bit
    // 1 for C4. no_comment=True with "C4" gives 3, and the defaults give 0. CenterCFrom also
    // rejects a bad center_c here.
    return static_cast<uint8_t>((noComment ? 1 : 0) |
                                (CenterCFrom(centerC) == kadenzo::CenterC::C4 ? 2 : 0));
}
::SlgSettings CoreLineSettings(uint8_t settings) {
    // Unpacks the bits into library settings and leaves endTime and creator at their defaults. It
    // is used only for event lines, which these two bits describe fully.
    kadenzo::SlgSettings s;
    s.noComment = settings & 1;
    s.centerC = settings & 2 ? kadenzo::CenterC::C4 : kadenzo::CenterC::C3;
    return kadenzo::detail::CoreSettings(s);
}

// ---------------------------------------------------------------- events

// One event: its track, tick and bytes, with the song it belongs to for what is made when asked
// for (the time text, the SLG line, the seconds). An event unpickled carries those itself.
struct PyEvent {
    // Keeps the song alive for as long as the event lives. It is null for an unpickled event,
    // whose seconds, time and slg are already filled.
    SongPtr song;  // none for an event unpickled
    // Points into the event list of the song's track cache, which the song's tracks map keeps
    // alive while song lives.
    EventPtr event = nullptr;
    // The bit-packed line settings from LineSettings that this event's SLG line is written with.
    uint8_t settings = 0;
    int32_t track = 0;
    int64_t tick = 0;
    // The event's SMF bytes without delta time, copied from the cache. The type, kind and fields
    // below are all read from these bytes.
    std::string bytes;
    // These three are empty until first asked for and then kept. EventFromState fills them, so an
    // unpickled event never needs song.
    std::optional<double> seconds;
    std::optional<std::string> time;
    std::optional<std::string> slg;

    double Seconds() {
        // Goes through the song's cached tempo map without the lock.
        if (!seconds) seconds = song->Tempo().Seconds(tick);
        return *seconds;
    }
    const std::string& Time() {
        if (!time)
            time = song->Locked([&](kadenzo::Song&) { return event->TimeString(song->Core()); });
        return *time;
    }
    const std::string& Slg() {
        if (!slg)
            slg = song->Locked([&](kadenzo::Song&) {
                // The line is made with the settings the event was handed out with, so
                // events_with(no_comment=True) gives lines without comments.
                return event->MakeSLGString(song->Core(), CoreLineSettings(settings));
            });
        return *slg;
    }

    // The first byte is the status (0x80–0xEF), FF for a meta event, or F0/F7 for SysEx. An empty
    // event gives 0, which matches no kind below.
    uint8_t Status() const { return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]); }
    // Channel messages have status 0x80 through 0xEF; 0xF0 and above are SysEx or meta.
    bool IsChannel() const { return Status() >= 0x80 && Status() < 0xF0; }
    bool IsMeta() const { return Status() == 0xFF; }
    bool IsSysEx() const { return Status() == 0xF0 || Status() == 0xF7; }
    // The meta type is the byte after FF. It is 0 when missing, which MetaName would call
    // sequence_number.
    uint8_t MetaType() const { return bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0; }
    uint8_t DataByte(size_t n) const {
        // A data byte past the end reads as 0, so a short event gives zeros and never reads out of
        // range.
        return bytes.size() > n ? static_cast<uint8_t>(bytes[n]) : 0;
    }
    // The data of a meta or SysEx event, after its length.
    std::string_view Payload() const {
        // Skips the status, and the type after FF, then the variable-length quantity: bytes with
        // the high bit set go on, and the first without it ends the length. For FF 01 03 'a' 'b'
        // 'c', at goes from 2 to 3 and the payload is "abc". For F0 81 00, the data start at 3.
        size_t at = IsMeta() ? 2 : 1;
        while (at < bytes.size() && (static_cast<uint8_t>(bytes[at]) & 0x80))
            ++at;
        ++at;
        // If the length bytes run to the end, at is one past the size and the payload is empty.
        return at <= bytes.size() ? std::string_view(bytes).substr(at) : std::string_view();
    }
    // Meta types 01 through 0F are text events; mido gives names only up to 09, and the rest are
    // "unknown_meta" with a text.
    bool IsText() const { return IsMeta() && MetaType() >= 0x01 && MetaType() <= 0x0F; }
};

// mido's names of the meta types.
const char* MetaName(uint8_t type) {
    // Types not listed, 0x0A through 0x0F included, are "unknown_meta". Fields then gives them a
    // "text" when they are 01 through 0F and data with type_byte otherwise.
    switch (type) {
        case 0x00:
            return "sequence_number";
        case 0x01:
            return "text";
        case 0x02:
            return "copyright";
        case 0x03:
            return "track_name";
        case 0x04:
            return "instrument_name";
        case 0x05:
            return "lyrics";
        case 0x06:
            return "marker";
        case 0x07:
            return "cue_marker";
        case 0x08:
            return "program_name";
        case 0x09:
            return "device_name";
        case 0x20:
            return "channel_prefix";
        case 0x21:
            return "midi_port";
        case 0x2F:
            return "end_of_track";
        case 0x51:
            return "set_tempo";
        case 0x54:
            return "smpte_offset";
        case 0x58:
            return "time_signature";
        case 0x59:
            return "key_signature";
        case 0x7F:
            return "sequencer_specific";
        default:
            return "unknown_meta";
    }
}

// mido's type of an event.
const char* TypeName(const PyEvent& e) {
    // The high nibble decides for channel messages. For 0xF0 and above, and an empty event, it
    // falls through to meta or, for anything else, "sysex".
    switch (e.Status() & 0xF0) {
        case 0x80:
            return "note_off";
        case 0x90:
            return "note_on";
        case 0xA0:
            return "polytouch";
        case 0xB0:
            return "control_change";
        case 0xC0:
            return "program_change";
        case 0xD0:
            return "aftertouch";
        case 0xE0:
            return "pitchwheel";
        default:
            break;
    }
    if (e.IsMeta()) return MetaName(e.MetaType());
    return "sysex";
}

// The library's kind of an event.
const char* KindName(const PyEvent& e) {
    // The same split with the library's names instead of mido's: "poly_pressure" for mido's
    // "polytouch", and so on. Every meta type is just "meta".
    switch (e.Status() & 0xF0) {
        case 0x80:
            return "note_off";
        case 0x90:
            return "note_on";
        case 0xA0:
            return "poly_pressure";
        case 0xB0:
            return "control_change";
        case 0xC0:
            return "program_change";
        case 0xD0:
            return "channel_pressure";
        case 0xE0:
            return "pitch_bend";
        default:
            return e.IsMeta() ? "meta" : "sysex";
    }
}

// mido's name of a key signature: sharps or flats (-7 to 7), major or minor.
py::object KeyName(int8_t sharps, uint8_t minor) {
    // The tables run from 7 flats to 7 sharps, so sharps + 7 is the index. -3 and major give "Eb";
    // 2 and minor give "Bm".
    static constexpr const char* kMajor[] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                             "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
    static constexpr const char* kMinor[] = {"Abm", "Ebm", "Bbm", "Fm",  "Cm",  "Gm",  "Dm", "Am",
                                             "Em",  "Bm",  "F#m", "C#m", "G#m", "D#m", "A#m"};
    // A count outside -7 to 7, or a mode byte other than 0 or 1, gives None rather than a name.
    if (sharps < -7 || sharps > 7 || minor > 1) return py::none();
    return py::str((minor ? kMinor : kMajor)[sharps + 7]);
}

// The fields of an event by mido's names: (name, value), those of its type only.
std::vector<std::pair<const char*, py::object>> Fields(const PyEvent& e) {
    // The fields come in mido's order. repr prints them and dict inserts them in this order.
    std::vector<std::pair<const char*, py::object>> fields;
    const auto add = [&](const char* name, py::object value) {
        fields.emplace_back(name, std::move(value));
    };
    const uint8_t status = e.Status();
    if (e.IsChannel()) {
        // The low nibble of the status is the channel, 0–15.
        add("channel", py::int_(status & 0x0F));
        switch (status & 0xF0) {
            case 0x80:
            case 0x90:
                add("note", py::int_(e.DataByte(1)));
                add("velocity", py::int_(e.DataByte(2)));
                break;
            case 0xA0:
                add("note", py::int_(e.DataByte(1)));
                add("value", py::int_(e.DataByte(2)));
                break;
            case 0xB0:
                add("control", py::int_(e.DataByte(1)));
                add("value", py::int_(e.DataByte(2)));
                break;
            case 0xC0:
                add("program", py::int_(e.DataByte(1)));
                break;
            case 0xD0:
                add("value", py::int_(e.DataByte(1)));
                break;
            case 0xE0:
                // The 14 bits come least significant byte first, centred on 8192. 00 40 gives 0,
                // 7F 7F gives 8191, and 00 00 gives -8192.
                add("pitch", py::int_(int(e.DataByte(1)) + (int(e.DataByte(2)) << 7) - 8192));
                break;
        }
        return fields;
    }
    // byte(i) gives 0 past the end of the data, so a meta event shorter than its type expects
    // yields zeros.
    const std::string_view data = e.Payload();
    const auto byte = [&](size_t i) { return i < data.size() ? uint8_t(data[i]) : uint8_t(0); };
    if (e.IsSysEx()) {
        // As mido: without the F0 and F7 that frame the message.
        std::string_view body = data;
        // A leading F0 in the data and a trailing F7 are both dropped. F0 7E 7F F7 data give
        // b"\x7e\x7f".
        if (!body.empty() && uint8_t(body.front()) == 0xF0) body.remove_prefix(1);
        if (!body.empty() && uint8_t(body.back()) == 0xF7) body.remove_suffix(1);
        add("data", py::bytes(body.data(), body.size()));
        return fields;
    }
    const uint8_t type = e.MetaType();
    if (e.IsText()) {
        // As mido: the names' field is "name" (the property text gives it too).
        const bool isName = type == 0x03 || type == 0x04 || type == 0x08 || type == 0x09;
        add(isName ? "name" : "text", Text(data));
        return fields;
    }
    switch (type) {
        case 0x00:
            // A 16-bit big-endian number: 00 05 gives 5.
            add("number", py::int_((byte(0) << 8) | byte(1)));
            break;
        case 0x20:
            add("channel", py::int_(byte(0)));
            break;
        case 0x21:
            add("port", py::int_(byte(0)));
            break;
        case 0x2F:
            break;
        case 0x51:
            // 24-bit big-endian microseconds per quarter note: 07 A1 20 gives 500000, which is 120
            // bpm.
            add("tempo", py::int_((byte(0) << 16) | (byte(1) << 8) | byte(2)));
            break;
        case 0x58:
            add("numerator", py::int_(byte(0)));
            // The denominator is stored as a power of two: 02 gives 4 and 03 gives 8. An exponent
            // of 31 or more gives 0 instead of shifting past the width of an int.
            add("denominator", py::int_(byte(1) < 31 ? (1 << byte(1)) : 0));
            add("clocks_per_click", py::int_(byte(2)));
            add("notated_32nd_notes_per_beat", py::int_(byte(3)));
            break;
        case 0x59:
            // The sharps byte is signed: FD is -3 (three flats), so FD 00 is "Eb".
            add("key", KeyName(static_cast<int8_t>(byte(0)), byte(1)));
            break;
        default:
            // smpte_offset, sequencer_specific and unknown meta events: their data.
            if (type != 0x7F && type != 0x54) add("type_byte", py::int_(type));
            add("data", py::bytes(data.data(), data.size()));
            break;
    }
    return fields;
}

// Builds every field of the event and returns the first with this name, or None when the event's
// type has no such field. Each property access therefore decodes the event again.
py::object Field(const PyEvent& e, const char* name) {
    for (auto& [field, value] : Fields(e))
        if (std::strcmp(field, name) == 0) return value;
    return py::none();
}

PyEvent MakeEvent(const SongPtr& song, const TrackCache& cache, size_t i, uint8_t settings) {
    // Holds the song, which keeps the cache, and through it the event pointer, alive.
    PyEvent e;
    e.song = song;
    e.event = (*cache.events)[i];
    e.settings = settings;
    e.track = cache.track;
    e.tick = e.event->Time;
    // Copies the event's bytes out of the shared cache. Seconds, time and slg stay empty until
    // asked for.
    e.bytes = std::string(cache.BytesOf(i));
    return e;
}

// An item as a Python object.
template <class Item>
py::object ToPython(Item item) {
    // The notes' make already returns Python objects and passes them on as they are; other items
    // are cast to their bound class.
    if constexpr (std::is_same_v<Item, py::object>)
        return item;
    else
        return py::cast(std::move(item));
}

// A sequence made once and read without copying: items made when asked for.
template <class Item>
struct Sequence {
    // Makes item i on each call. Its captured shared pointers keep the song, cache or notes alive
    // for as long as the sequence or any copy of it lives.
    std::function<Item(size_t)> make;
    size_t size = 0;
    // Appears in repr after the count: "<kadenzo.Events: 42 events of tracks[2]>".
    std::string what;  // for repr: "events of track 2"

    Item At(py::ssize_t i) const {
        const auto n = static_cast<py::ssize_t>(size);
        // A negative index counts from the end, as in Python: with 10 items, -1 is 9 and -11
        // raises IndexError.
        if (i < 0) i += n;
        if (i < 0 || i >= n) throw py::index_error("index out of range");
        return make(static_cast<size_t>(i));
    }
    py::list Slice(const py::slice& slice) const {
        size_t start = 0, stop = 0, step = 0, length = 0;
        // compute clamps start and stop to size and fails with a Python exception pending, for a
        // step of 0 for example.
        if (!slice.compute(size, &start, &stop, &step, &length)) throw py::error_already_set();
        py::list out(length);
        // A negative step held in a size_t wraps, so start += step still steps back. s[::-1] of 3
        // items gives start 2 and length 3: items 2, 1, 0.
        for (size_t k = 0; k < length; ++k) {
            out[k] = ToPython(make(start));
            start += step;
        }
        return out;
    }
};

template <class Item>
struct SequenceIterator {
    // Holds its own copy of the sequence, whose make shares the same captured data, so the
    // iterator outlives the sequence object.
    Sequence<Item> sequence;
    // The index of the next item to make.
    size_t next = 0;
};

template <class Item>
void BindSequence(py::module_& m, const char* name, const char* doc, const char* itemName) {
    using Seq = Sequence<Item>;
    using It = SequenceIterator<Item>;
    // The iterator's class is the module's own business: its name starts with "_".
    const std::string iteratorName = std::string("_") + name + "Iterator";
    // module_local keeps this class out of pybind11's global registry, so another module binding a
    // type of the same name does not clash.
    py::class_<It>(m, iteratorName.c_str(), "An iterator over a sequence of the module.",
                   py::module_local())
        .def("__iter__", [](It& it) -> It& { return it; })
        .def("__next__", [](It& it) {
            // The items in blocks, each a list: one call into the module makes many items.
            constexpr size_t kBlock = 512;
            // Exhausted when next reaches the size; an empty sequence stops at once.
            if (it.next >= it.sequence.size) throw py::stop_iteration();
            // Each call returns a list of up to 512 items, which saves a call into C++ per item.
            // 1200 events come as blocks of 512, 512 and 176.
            const size_t end = std::min(it.sequence.size, it.next + kBlock);
            py::list block(end - it.next);
            // Advances next while filling, so a block always ends where the next one starts.
            for (size_t i = 0; it.next < end; ++i)
                block[i] = ToPython(it.sequence.make(it.next++));
            return block;
        });
    // The sequence is immutable: it has lookup, search and iteration but no assignment.
    py::class_<Seq> c(m, name, doc);
    // The size fixed when the sequence was made.
    c.def(
         "__len__", [](const Seq& s) { return s.size; }, "The number of items.")
        .def("__getitem__", &Seq::At, py::arg("index"),
             (std::string("The ") + itemName + " at an index (negative: from the end).").c_str())
        .def("__getitem__", &Seq::Slice, py::arg("slice"),
             (std::string("The ") + itemName + "s of a slice, as a list.").c_str())
        .def(
            "__iter__",
            [](const Seq& s) {
                // chain.from_iterable flattens the block lists of the iterator, so a for loop sees
                // single items.
                return py::module_::import("itertools")
                    .attr("chain")
                    .attr("from_iterable")(py::cast(It{s, 0}));
            },
            "Iterates over the items in order.")
        .def(
            "__reversed__",
            [](const Seq& s) {
                // Makes every item up front, in a list filled from its end.
                py::list out(s.size);
                for (size_t i = 0; i < s.size; ++i)
                    out[s.size - 1 - i] = ToPython(s.make(i));
                return py::iter(out);
            },
            "Iterates over the items from the last.")
        .def(
            "__contains__",
            [](const Seq& s, const py::object& item) {
                // A linear search that makes each item and compares it with Python ==. Events
                // compare by their values, so an equal event from a pickle is found.
                for (size_t i = 0; i < s.size; ++i)
                    if (ToPython(s.make(i)).equal(item)) return true;
                return false;
            },
            py::arg("item"), "Whether an item equal to this one is in the sequence.")
        .def(
            "index",
            [](const Seq& s, const py::object& item) {
                // Returns the first equal index and raises ValueError when none is equal, as
                // list.index does.
                for (size_t i = 0; i < s.size; ++i)
                    if (ToPython(s.make(i)).equal(item)) return i;
                throw py::value_error("item is not in the sequence");
            },
            py::arg("item"), "The index of the first item equal to this one (ValueError if none).")
        .def(
            "count",
            [](const Seq& s, const py::object& item) {
                // Counts with ==, making every item, so it costs one pass over the whole sequence.
                size_t n = 0;
                for (size_t i = 0; i < s.size; ++i)
                    n += ToPython(s.make(i)).equal(item);
                return n;
            },
            py::arg("item"), "The number of items equal to this one.")
        .def("__repr__", [name](const Seq& s) {
            // For example "<kadenzo.Tracks: 3 tracks>".
            return py::str("<kadenzo.{}: {} {}>").format(name, s.size, s.what);
        });
    // Registering makes isinstance(seq, collections.abc.Sequence) true. Registering adds no mixin
    // methods, which is why index, count, __contains__ and __reversed__ are defined above.
    py::module_::import("collections.abc").attr("Sequence").attr("register")(c);
}

// ---------------------------------------------------------------- tracks

// A track or XF chunk of a song.
struct PyTrack {
    // Keeps the song alive for the track's events.
    SongPtr song;
    // A copy of the library's track, taken when the sequence was made.
    kadenzo::Track track;
};

Sequence<PyEvent> EventsOf(const SongPtr& song, int number, uint8_t settings) {
    // The cache for this number is built under the lock the first time and shared afterwards, so
    // the track's events are encoded once per song.
    const std::shared_ptr<const TrackCache> cache = song->Track(number);
    Sequence<PyEvent> seq;
    seq.size = cache->events->size();
    // "events of tracks[2]" for an ordinary track, "events of XFIH" or "events of XFKM" for a
    // chunk.
    seq.what =
        "events of " + (number >= 0 ? "tracks[" + std::to_string(number) + "]"
                                    : std::string(number == kadenzo::kXFIH ? "XFIH" : "XFKM"));
    // Captures song and cache, so the sequence and its events outlive the Track object they came
    // from.
    seq.make = [song, cache, settings](size_t i) { return MakeEvent(song, *cache, i, settings); };
    return seq;
}

Sequence<PyTrack> TracksOf(const SongPtr& song) {
    // A snapshot of the track list, taken once under the lock and shared by every item of this
    // sequence.
    auto tracks = std::make_shared<const std::vector<kadenzo::Track>>(
        song->Locked([](kadenzo::Song& s) { return s.Tracks(); }));
    Sequence<PyTrack> seq;
    seq.size = tracks->size();
    seq.what = "tracks";
    seq.make = [song, tracks](size_t i) { return PyTrack{song, (*tracks)[i]}; };
    return seq;
}

// The XF chunk of that number, or None.
py::object XFChunk(const SongPtr& song, int number) {
    // The chunk list is fetched again on each access. A number the song has no chunk for gives
    // None.
    const std::vector<kadenzo::Track> chunks =
        song->Locked([](kadenzo::Song& s) { return s.XFChunks(); });
    for (const kadenzo::Track& chunk : chunks)
        if (chunk.number == number) return py::cast(PyTrack{song, chunk});
    return py::none();
}

// ---------------------------------------------------------------- reading

// Holds a buffer for as long as it lives.
class HeldBuffer {
public:
    // PyBUF_FULL_RO asks for a read-only view with strides, so any exporter is accepted: bytes,
    // bytearray, memoryview, or a NumPy array of any layout.
    explicit HeldBuffer(const py::handle& source) {
        // Any layout is taken; one whose bytes do not follow each other is copied.
        if (PyObject_GetBuffer(source.ptr(), &view_, PyBUF_FULL_RO) != 0)
            throw py::error_already_set();
        // Set only once the view is held, so the destructor releases only a view that was actually
        // taken.
        held_ = true;
        contiguous_ = PyBuffer_IsContiguous(&view_, 'C');
        if (!contiguous_) {
            // The view's len bytes are copied in C order into a string owned by this object.
            copy_.resize(static_cast<size_t>(view_.len));
            if (PyBuffer_ToContiguous(copy_.data(), &view_, view_.len, 'C') != 0)
                throw py::error_already_set();
        }
    }
    // Releasing the view lets the exporter resize or free its memory again.
    ~HeldBuffer() {
        if (held_) PyBuffer_Release(&view_);
    }
    HeldBuffer(const HeldBuffer&) = delete;
    HeldBuffer& operator=(const HeldBuffer&) = delete;
    // Points into the exporter's memory or into copy_. It is valid only while this object lives.
    std::string_view Bytes() const {
        if (!contiguous_) return copy_;
        return {static_cast<const char*>(view_.buf), static_cast<size_t>(view_.len)};
    }

private:
    // The view returned by PyObject_GetBuffer.
    Py_buffer view_{};
    // Whether view_ must be released.
    bool held_ = false;
    // Whether Bytes can point into view_ directly.
    bool contiguous_ = true;
    // The C-order copy of a non-contiguous buffer.
    std::string copy_;
};

void AfterRead(PySong& song, const std::string& centerC) {
    // Lower-case spellings are stored upper-case, so a pickle always carries "C3" or "C4": "c4"
    // becomes "C4". Other values were already checked by Settings before the read.
    song.centerC = centerC == "c4" ? "C4" : centerC == "c3" ? "C3" : centerC;
    // Copies the facts once the read has succeeded; the properties use this copy from then on.
    song.facts = song.song.GetFacts();
}

SongPtr Read(const py::object& source, const std::string& centerC, const std::string& name) {
    auto song = std::make_shared<PySong>();
    // center_c is checked here, before any read, so a bad value raises ValueError without opening
    // the file.
    const kadenzo::SlgSettings settings = Settings(false, false, centerC);
    kadenzo::Result result;
    py::object filename = py::none();
    // Checked before paths: bytes, bytearray, memoryview and arrays are read as data. A str has no
    // buffer, so it goes to the path branch.
    if (PyObject_CheckBuffer(source.ptr())) {
        // Bytes in memory: read where they are while the GIL is let go; the buffer is held.
        const HeldBuffer buffer(source);
        const std::string_view bytes = buffer.Bytes();
        // Only a name that was given appears in the error's filename; unnamed bytes leave it None.
        if (!name.empty()) filename = py::str(name);
        py::gil_scoped_release release;
        // Reads straight from the exporter's memory or the C-order copy, without the GIL.
        result = song->song.ReadBytes(bytes, settings, name);
    } else if (py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__")) {
        // The file system's bytes for the path, with ValueError for a NUL byte. The str form is
        // kept for error messages.
        const std::string path = PathOf(source);
        filename = PathName(path);
        py::gil_scoped_release release;
        // The read runs without the GIL, so other Python threads can read or convert in parallel.
        result = song->song.Read(path, settings);
    } else {
        // The error names the type of what was given, for example "not int".
        throw py::type_error(
            py::str("source must be a path (str or os.PathLike) or a bytes-like object, not {}")
                .format(py::type::of(source).attr("__name__"))
                .cast<std::string>());
    }
    // Raises before AfterRead, so a failed read never yields a song object.
    RaiseFor(result, filename);
    AfterRead(*song, centerC);
    return song;
}

// ---------------------------------------------------------------- pickling

py::tuple MessageState(const kadenzo::Message& m) {
    // Eleven items in field order. Text and explanation go as bytes, so texts in other encodings
    // survive, and the enums go as their numbers.
    return py::make_tuple(static_cast<int>(m.kind), m.code, py::bytes(m.text),
                          py::bytes(m.explanation), m.where, m.chunk, m.track, m.tick, m.byte,
                          m.line, static_cast<int>(m.language));
}

kadenzo::Message MessageFrom(const py::tuple& t) {
    // Any tuple not of exactly eleven items is refused before a field is read.
    if (t.size() != 11) throw std::runtime_error("not the state of a kadenzo.Message");
    kadenzo::Message m;
    // The enum is rebuilt from the number MessageState stored.
    m.kind = static_cast<kadenzo::MessageKind>(t[0].cast<int>());
    m.code = t[1].cast<std::string>();
    m.text = t[2].cast<std::string>();
    m.explanation = t[3].cast<std::string>();
    m.where = t[4].cast<std::string>();
    m.chunk = t[5].cast<std::string>();
    m.track = t[6].cast<int32_t>();
    m.tick = t[7].cast<int64_t>();
    m.byte = t[8].cast<int64_t>();
    m.line = t[9].cast<int64_t>();
    m.language = static_cast<kadenzo::Language>(t[10].cast<int>());
    return m;
}

// Two messages are equal when all eleven pickled fields are equal. __eq__ and the comparison of
// song read messages use this.
bool SameMessage(const kadenzo::Message& a, const kadenzo::Message& b) {
    return a.kind == b.kind && a.code == b.code && a.text == b.text &&
           a.explanation == b.explanation && a.where == b.where && a.chunk == b.chunk &&
           a.track == b.track && a.tick == b.tick && a.byte == b.byte && a.line == b.line &&
           a.language == b.language;
}

// The song as an SMF, as written without options (a format 2 song keeps its tracks).
std::string SmfOf(PySong& s) {
    // WriteBytes with default options: SMF in the song's own format, so a format 2 song keeps its
    // tracks. This is the SMF a pickle carries and songs are compared by.
    std::string out;
    const kadenzo::Result result =
        s.Locked([&](kadenzo::Song& song) { return song.WriteBytes(out, {}); });
    // A failed write raises WriteError without a filename.
    RaiseFor(result);
    return out;
}

py::tuple SongPickleState(PySong& s) {
    py::list messages;
    for (const kadenzo::Message& m : s.ReadMessages())
        messages.append(MessageState(m));
    const std::string path = s.song.Path();
    // Version 1, the SMF bytes, the name as bytes, the original type, center C, the read messages'
    // states, and the path as bytes or None: seven items, which SongFromState checks.
    return py::make_tuple(1, py::bytes(SmfOf(s)), py::bytes(s.facts.name),
                          s.Type() == kadenzo::FileType::SLG ? "slg" : "smf", s.centerC, messages,
                          path.empty() ? py::object(py::none()) : py::object(py::bytes(path)));
}

SongPtr SongFromState(const py::tuple& t) {
    // Accepts only the seven-item layout whose first item is 1.
    if (t.size() != 7 || t[0].cast<int>() != 1)
        throw std::runtime_error("not the state of a kadenzo.Song");
    auto song = std::make_shared<PySong>();
    // The pickled SMF bytes and name, to be read back as a new song.
    const std::string smf = t[1].cast<std::string>(), name = t[2].cast<std::string>();
    const std::string centerC = t[4].cast<std::string>();
    const kadenzo::SlgSettings settings = Settings(false, false, centerC);
    // The song is read again from its SMF bytes, under the lock and without the GIL, with the
    // center C of the original read.
    const kadenzo::Result result =
        song->Locked([&](kadenzo::Song& s) { return s.ReadBytes(smf, settings, name); });
    // A failed re-read raises ReadError named after the song.
    RaiseFor(result, py::str(name));
    AfterRead(*song, centerC);
    // Restores the original type, so an SLG song still reports "slg" even though its copy was read
    // as SMF.
    song->type =
        t[3].cast<std::string>() == "slg" ? kadenzo::FileType::SLG : kadenzo::FileType::SMF;
    std::vector<kadenzo::Message> messages;
    for (const py::handle m : t[5].cast<py::list>())
        messages.push_back(MessageFrom(m.cast<py::tuple>()));
    // The original read's messages replace those of the SMF re-read.
    song->readMessages = std::move(messages);
    // The path is restored, so path returns it again and write refuses to overwrite that file
    // unless overwrite=True.
    if (!t[6].is_none()) SongAccess::SetPath(song->song, t[6].cast<std::string>());
    return song;
}

py::tuple EventState(PyEvent& e) {
    // Seconds, time and the SLG line are made now, with the event's own line settings, because an
    // unpickled event has no song to make them from.
    return py::make_tuple(e.track, e.tick, py::bytes(e.bytes), e.Seconds(), py::bytes(e.Time()),
                          py::bytes(e.Slg()));
}

PyEvent EventFromState(const py::tuple& t) {
    // Accepts only the six-item tuple EventState makes.
    if (t.size() != 6) throw std::runtime_error("not the state of a kadenzo.Event");
    PyEvent e;
    // song and event stay null. The three optionals are filled, so the accessors never need them.
    e.track = t[0].cast<int32_t>();
    e.tick = t[1].cast<int64_t>();
    e.bytes = t[2].cast<std::string>();
    e.seconds = t[3].cast<double>();
    e.time = t[4].cast<std::string>();
    e.slg = t[5].cast<std::string>();
    return e;
}

bool SameEvent(PyEvent& a, PyEvent& b) {
    // Compares the values of both events. For events of a song this makes each one's seconds, time
    // text and SLG line first, so an event equals its pickled copy.
    return a.track == b.track && a.tick == b.tick && a.bytes == b.bytes &&
           a.Seconds() == b.Seconds() && a.Time() == b.Time() && a.Slg() == b.Slg();
}

// A note as a Python value: a struct sequence (a named tuple made in C), which is made and read
// several times faster than an object of a bound class, for the millions of notes of a long song.
py::object NoteObject(PyTypeObject* type, const kadenzo::Note& n) {
    // A new struct sequence with ten empty slots, stolen into an object so that it is freed on any
    // exit.
    py::object note = py::reinterpret_steal<py::object>(PyStructSequence_New(type));
    if (!note) throw py::error_already_set();
    // The ten values in the order of the Note type's fields: track, channel, pitch, velocity,
    // program, start_tick, end_tick, start, end, held.
    PyObject* values[] = {PyLong_FromLong(n.track),       PyLong_FromLong(n.channel),
                          PyLong_FromLong(n.pitch),       PyLong_FromLong(n.velocity),
                          PyLong_FromLong(n.program),     PyLong_FromLongLong(n.startTick),
                          PyLong_FromLongLong(n.endTick), PyFloat_FromDouble(n.start),
                          PyFloat_FromDouble(n.end),      PyBool_FromLong(n.held)};
    bool failed = false;
    for (Py_ssize_t i = 0; i < 10; ++i) {
        // Every value is handed to the note even after one has failed, so each value that was made
        // is owned by the note and freed with it when the error is raised.
        failed = failed || !values[i];
        // The new object takes the reference (none where making the value failed).
        PyStructSequence_SetItem(note.ptr(), i, values[i]);
    }
    // A null value means Python has an exception pending, usually from running out of memory.
    if (failed) throw py::error_already_set();
    return note;
}

// ---------------------------------------------------------------- arrays

// Memory for the arrays of a long song, from the system in huge pages where it offers them, freed
// with the last array that looks at it.
struct Block {
    // The memory from BigMemory and the size recorded for freeing it.
    void* data;
    size_t size;
    // The capsule's destructor frees the memory, then the Block itself.
    static void Free(void* pointer) {
        auto* block = static_cast<Block*>(pointer);
        BigMemory::Free(block->data, block->size);
        delete block;
    }
};

// The notes as NumPy arrays, one per field, all in one block of memory.
py::dict NoteArrays(const kadenzo::detail::NoteList& notes) {
    // One column per Note field, all in one block that every returned array views.
    const size_t n = notes.size();
    struct Column {
        const char* name;
        size_t itemSize;
        size_t offset = 0;
    };
    // Item sizes match the array types: 4 for int32, 2 for int16, 8 for int64 and float64, 1 for
    // bool.
    Column columns[] = {{"track", 4},   {"channel", 2},    {"pitch", 2},    {"velocity", 2},
                        {"program", 2}, {"start_tick", 8}, {"end_tick", 8}, {"start", 8},
                        {"end", 8},     {"held", 1}};
    size_t size = 0;
    for (Column& c : columns) {
        c.offset = size;
        // Each column's size is rounded up to a multiple of 64, so every column starts 64 bytes
        // apart from the next. With 10 notes, track's 40 bytes take 64, and channel starts at
        // offset 64.
        size += (n * c.itemSize + 63) & ~size_t(63);
    }
    // At least one byte is asked for, so a song without notes still gets a block and empty arrays.
    auto* block = new Block{BigMemory::Allocate(std::max<size_t>(size, 1), true), size};
    // The capsule owns the block. Each array below keeps it as its base, so the memory is freed
    // with the last array.
    const py::capsule base(block, &Block::Free);
    char* data = static_cast<char*>(block->data);
    // The start of a column's memory, by its position in columns.
    const auto at = [&](size_t column) { return data + columns[column].offset; };
    auto* track = reinterpret_cast<int32_t*>(at(0));
    auto* channel = reinterpret_cast<int16_t*>(at(1));
    auto* pitch = reinterpret_cast<int16_t*>(at(2));
    auto* velocity = reinterpret_cast<int16_t*>(at(3));
    auto* program = reinterpret_cast<int16_t*>(at(4));
    auto* startTick = reinterpret_cast<int64_t*>(at(5));
    auto* endTick = reinterpret_cast<int64_t*>(at(6));
    auto* start = reinterpret_cast<double*>(at(7));
    auto* end = reinterpret_cast<double*>(at(8));
    auto* held = reinterpret_cast<bool*>(at(9));
    {
        // The copy touches no Python object, so it runs without the GIL, which matters for the
        // millions of notes of a long song.
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            const kadenzo::Note& note = notes[i];
            track[i] = note.track;
            // Channel, pitch, velocity and program fit in int16, program's -1 included.
            channel[i] = static_cast<int16_t>(note.channel);
            pitch[i] = static_cast<int16_t>(note.pitch);
            velocity[i] = static_cast<int16_t>(note.velocity);
            program[i] = static_cast<int16_t>(note.program);
            startTick[i] = note.startTick;
            endTick[i] = note.endTick;
            start[i] = note.start;
            end[i] = note.end;
            held[i] = note.held;
        }
    }
    // Every array has one dimension with n items.
    const auto shape = static_cast<py::ssize_t>(n);
    py::dict arrays;
    // Each array views its column in the block with base as owner, without a copy.
    arrays["track"] = py::array_t<int32_t>(shape, track, base);
    arrays["channel"] = py::array_t<int16_t>(shape, channel, base);
    arrays["pitch"] = py::array_t<int16_t>(shape, pitch, base);
    arrays["velocity"] = py::array_t<int16_t>(shape, velocity, base);
    arrays["program"] = py::array_t<int16_t>(shape, program, base);
    arrays["start_tick"] = py::array_t<int64_t>(shape, startTick, base);
    arrays["end_tick"] = py::array_t<int64_t>(shape, endTick, base);
    arrays["start"] = py::array_t<double>(shape, start, base);
    arrays["end"] = py::array_t<double>(shape, end, base);
    arrays["held"] = py::array_t<bool>(shape, held, base);
    return arrays;
}

}  // namespace

// ---------------------------------------------------------------- the module

PYBIND11_MODULE(kadenzo, m) {
    // The module's docstring.
    m.doc() =
        "Kadenzo: read MIDI songs (Standard MIDI Files and SLG documents) and write them as SMF "
        "or SLG, merged into format 0, rebuilt by channel, with XF content made readable; look "
        "at their events (with mido's types and fields), notes (paired as the SLG text pairs "
        "them, in ticks and seconds, also as NumPy arrays) and tempo map. Outputs are byte for "
        "byte those of kadenzo-cli. Songs, events, notes and messages pickle (Dask, "
        "multiprocessing). Messages come in the language set_language() chooses, each with a "
        "stable code.";
    // The library's version string, as __version__.
    m.attr("__version__") = kadenzo::Version();

    // ---- errors
    const auto exception = [&m](const char* name, const char* doc, py::handle bases) {
        const std::string qualified = std::string("kadenzo.") + name;
        py::object type = py::reinterpret_steal<py::object>(
            PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases.ptr(), nullptr));
        // A null type means a Python exception is pending.
        if (!type) throw py::error_already_set();
        m.attr(name) = type;
        return type;
    };
    // The common base of every error this module raises, derived from Exception.
    const py::object error = exception(
        "Error",
        "A read or write that stopped. .messages holds its messages, .code the code of its stop "
        "message, .filename the file it concerns (None for bytes in memory).",
        PyExc_Exception);
    // Kept so the three OS-error subclasses below can derive from it.
    const py::object readError =
        exception("ReadError", "The input could not be read; .messages says why.", error);
    exception("WriteError",
              "The song could not be written (or not with these options); .messages says why.",
              error);
    // Both bases: `except kadenzo.ReadError` and `except FileNotFoundError` each catch it.
    exception("ReadFileNotFoundError",
              "The file to read is not there: a ReadError that is also a FileNotFoundError.",
              py::make_tuple(readError, py::handle(PyExc_FileNotFoundError)));
    exception("ReadIsADirectoryError",
              "The path to read is a folder: a ReadError that is also an IsADirectoryError.",
              py::make_tuple(readError, py::handle(PyExc_IsADirectoryError)));
    exception("ReadPermissionError",
              "The file may not be read: a ReadError that is also a PermissionError.",
              py::make_tuple(readError, py::handle(PyExc_PermissionError)));

    // ---- messages
    py::class_<kadenzo::Message>(
        m, "Message",
        "A message of a read or write: what happened (code), how bad (kind), its texts in the "
        "language chosen, and where in the input a reader's message arose.")
        .def_property_readonly(
            "code", [](const kadenzo::Message& x) { return x.code; },
            "What happened, as a short English identifier that is the same in every language "
            "(\"file_not_found\", \"not_midi\", ...; see message_codes()).")
        .def_property_readonly(
            "kind", [](const kadenzo::Message& x) { return KindWord(x.kind); },
            "\"stop\" (the read or write was abandoned), \"caution\" (it went on past a "
            "problem), \"note\" or \"plain\" (a detail of the message before it).")
        .def_property_readonly(
            "kind_text", [](const kadenzo::Message& x) { return Text(x.KindText()); },
            "The kind as kadenzo-cli prints it: \"中止\", \"警告\", \"注意\" (\"Stop\", "
            "\"Caution\", \"Note\" in English), or \"\" for a plain message.")
        .def_property_readonly(
            "text", [](const kadenzo::Message& x) { return Text(x.text); }, "The message.")
        .def_property_readonly(
            "explanation", [](const kadenzo::Message& x) { return Text(x.explanation); },
            "What the message means for the output, or the system's reason; may be empty.")
        .def_property_readonly(
            "language", [](const kadenzo::Message& x) { return LanguageWord(x.language); },
            "The language of text and explanation: \"ja\" or \"en\".")
        .def_property_readonly(
            "where", [](const kadenzo::Message& x) { return Text(x.where); },
            "Where a reader's message arose: \"track 2, tick 480, byte 1234\", \"track 1, line "
            "7\"; \"\" for a message that concerns no place.")
        .def_property_readonly(
            "chunk", [](const kadenzo::Message& x) { return x.chunk; },
            "\"MTrk\", \"XFIH\", \"XFKM\", or \"\" when the message concerns no chunk.")
        .def_property_readonly(
            "track", [](const kadenzo::Message& x) { return Part(x.track); },
            "The track (an index of Song.tracks) when chunk is \"MTrk\", else None.")
        .def_property_readonly(
            "tick", [](const kadenzo::Message& x) { return Part(x.tick); },
            "The tick of the event being read, or None.")
        .def_property_readonly(
            "byte", [](const kadenzo::Message& x) { return Part(x.byte); },
            "The byte offset in the SMF, or None.")
        .def_property_readonly(
            "line", [](const kadenzo::Message& x) { return Part(x.line); },
            "The line in the SLG document (from 1), or None.")
        .def(
            "__str__", [](const kadenzo::Message& x) { return Text(x.Line()); },
            "The message as kadenzo-cli prints it after the file name.")
        .def("__repr__",
             [](const kadenzo::Message& x) {
                 // For example <kadenzo.Message caution data_byte_over_127: '警告: ...'>.
                 return py::str("<kadenzo.Message {} {}: {!r}>")
                     .format(KindWord(x.kind), x.code, Text(x.Line()));
             })
        .def(
            "__eq__",
            [](const kadenzo::Message& a, const py::object& b) -> py::object {
                // For any other type, NotImplemented lets Python try the other operand's
                // comparison.
                if (!py::isinstance<kadenzo::Message>(b))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                // Equal when all eleven fields are equal, as the hash, taken from the same state
                // tuple, also requires.
                return py::bool_(SameMessage(a, b.cast<const kadenzo::Message&>()));
            },
            py::is_operator())
        .def("__hash__", [](const kadenzo::Message& x) { return py::hash(MessageState(x)); })
        .def(py::pickle([](const kadenzo::Message& x) { return MessageState(x); },
                        [](const py::tuple& t) { return MessageFrom(t); }));

    // ---- events
    py::class_<PyEvent>(
        m, "Event",
        "One event of a track. type and the fields of its type carry mido's names (note_on "
        "with channel, note and velocity; control_change with channel, control and value; "
        "set_tempo with tempo; ...); a field the type has not is None. tick counts from the "
        "start of the song (mido's time counts from the event before), seconds through the "
        "song's tempo map; time is the SLG time text and slg the SLG line, made when asked for.")
        .def_property_readonly(
            "type", [](const PyEvent& e) { return TypeName(e); },
            "mido's type: \"note_on\", \"note_off\", \"polytouch\", \"control_change\", "
            "\"program_change\", \"aftertouch\", \"pitchwheel\", \"sysex\", \"sequence_number\", "
            "\"text\", \"copyright\", \"track_name\", \"instrument_name\", \"lyrics\", "
            "\"marker\", \"cue_marker\", \"program_name\", \"device_name\", \"channel_prefix\", "
            "\"midi_port\", \"end_of_track\", \"set_tempo\", \"smpte_offset\", "
            "\"time_signature\", \"key_signature\", \"sequencer_specific\" or \"unknown_meta\". "
            "A note-on of velocity 0 stays \"note_on\", as in mido.")
        .def_property_readonly(
            "kind", [](const PyEvent& e) { return KindName(e); },
            "The library's kind: \"note_off\", \"note_on\", \"poly_pressure\", "
            "\"control_change\", \"program_change\", \"channel_pressure\", \"pitch_bend\", "
            "\"sysex\" or \"meta\".")
        .def_property_readonly(
            "tick", [](const PyEvent& e) { return e.tick; },
            "The time in ticks from the start of the song.")
        .def_property_readonly(
            "seconds", [](PyEvent& e) { return e.Seconds(); },
            "The time in seconds from the start of the song, through its tempo map.")
        .def_property_readonly(
            "time", [](PyEvent& e) { return Text(e.Time()); },
            "Measure, beat and tick as the SLG text writes them: \"001|1|000\".")
        .def_property_readonly(
            "track", [](const PyEvent& e) { return e.track; },
            "The track of the event (an index of Song.tracks; -1 XFIH, -2 XFKM).")
        .def_property_readonly(
            "channel",
            [](const PyEvent& e) -> py::object {
                // Channel messages take their channel from the status nibble. channel_prefix (meta
                // 20) takes it from its data byte.
                if (e.IsChannel()) return py::int_(e.Status() & 0x0F);
                // Every other meta event and SysEx gives None.
                if (e.IsMeta() && e.MetaType() == 0x20) return Field(e, "channel");
                return py::none();
            },
            "0-15 for channel messages and channel_prefix, None for the others.")
        .def_property_readonly(
            "note", [](const PyEvent& e) { return Field(e, "note"); },
            "note_on, note_off, polytouch: the note number, 0-127.")
        .def_property_readonly(
            "velocity", [](const PyEvent& e) { return Field(e, "velocity"); },
            "note_on, note_off: the velocity, 0-127.")
        .def_property_readonly(
            "control", [](const PyEvent& e) { return Field(e, "control"); },
            "control_change: the controller number, 0-127.")
        .def_property_readonly(
            "value", [](const PyEvent& e) { return Field(e, "value"); },
            "control_change: the controller's value; polytouch, aftertouch: the pressure.")
        .def_property_readonly(
            "program", [](const PyEvent& e) { return Field(e, "program"); },
            "program_change: the program, 0-127.")
        .def_property_readonly(
            "pitch", [](const PyEvent& e) { return Field(e, "pitch"); },
            "pitchwheel: the bend, -8192 to 8191 (0 at rest).")
        .def_property_readonly(
            "tempo", [](const PyEvent& e) { return Field(e, "tempo"); },
            "set_tempo: microseconds per quarter note.")
        .def_property_readonly(
            "numerator", [](const PyEvent& e) { return Field(e, "numerator"); },
            "time_signature: the beats of a measure.")
        .def_property_readonly(
            "denominator", [](const PyEvent& e) { return Field(e, "denominator"); },
            "time_signature: the note value of a beat (4: a quarter note).")
        .def_property_readonly(
            "clocks_per_click", [](const PyEvent& e) { return Field(e, "clocks_per_click"); },
            "time_signature: MIDI clocks per metronome click.")
        .def_property_readonly(
            "notated_32nd_notes_per_beat",
            [](const PyEvent& e) { return Field(e, "notated_32nd_notes_per_beat"); },
            "time_signature: 32nd notes per quarter note.")
        .def_property_readonly(
            "key", [](const PyEvent& e) { return Field(e, "key"); },
            "key_signature: the key as mido names it (\"C\", \"F#\", \"Am\", \"Ebm\").")
        .def_property_readonly(
            "text",
            [](const PyEvent& e) -> py::object {
                // Any meta type from 01 to 0F gives its data decoded with surrogateescape,
                // name-type events included.
                if (!e.IsText()) return py::none();
                return Text(e.Payload());
            },
            "The text of a text meta event (text, copyright, track_name, lyrics, marker, ...).")
        .def_property_readonly(
            "name", [](const PyEvent& e) { return Field(e, "name"); },
            "track_name, instrument_name, program_name, device_name: the name (as mido).")
        .def_property_readonly(
            "data", [](const PyEvent& e) { return Field(e, "data"); },
            "sysex: the data without the F0 and F7 that frame it; sequencer_specific, "
            "smpte_offset, unknown_meta: the event's data bytes.")
        .def_property_readonly(
            "number", [](const PyEvent& e) { return Field(e, "number"); },
            "sequence_number: the number.")
        .def_property_readonly(
            "port", [](const PyEvent& e) { return Field(e, "port"); }, "midi_port: the port.")
        .def_property_readonly(
            "type_byte", [](const PyEvent& e) { return Field(e, "type_byte"); },
            "unknown_meta: the meta type byte.")
        .def_property_readonly(
            "is_meta", [](const PyEvent& e) { return e.IsMeta(); }, "True for a meta event.")
        .def_property_readonly(
            "bytes", [](const PyEvent& e) { return py::bytes(e.bytes); },
            "The event as the SMF writer writes it, without its delta time.")
        .def_property_readonly(
            "slg", [](PyEvent& e) { return Text(e.Slg()); },
            "Its SLG line (lines joined by \"\\n\" for long SysEx data; \"\" for a note-off, "
            "whose note is on the note-on's line).")
        .def(
            "dict",
            [](PyEvent& e) {
                // Type first, then the fields of the type in Fields' order, then tick, seconds and
                // track. Seconds is made here if it was not yet made.
                py::dict d;
                d["type"] = TypeName(e);
                for (auto& [name, value] : Fields(e))
                    d[name] = value;
                d["tick"] = e.tick;
                d["seconds"] = e.Seconds();
                d["track"] = e.track;
                return d;
            },
            "The type, the fields of the type, tick, seconds and track as a dict (as mido's "
            "Message.dict(), for a row of a table).")
        .def("__repr__",
             [](PyEvent& e) {
                 // Each field as " name=repr(value)", for example " channel=0 note=60
                 // velocity=100".
                 std::string fields;
                 for (auto& [name, value] : Fields(e))
                     fields += " " + std::string(name) + "=" + py::repr(value).cast<std::string>();
                 // For example <kadenzo.Event note_on channel=0 note=60 velocity=100 tick=480>.
                 return py::str("<kadenzo.Event {}{} tick={}>").format(TypeName(e), fields, e.tick);
             })
        .def(
            "__eq__",
            [](PyEvent& a, const py::object& b) -> py::object {
                // Only another Event compares; anything else gets NotImplemented.
                if (!py::isinstance<PyEvent>(b))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                // Compares every made value, so an event equals its pickled copy.
                return py::bool_(SameEvent(a, b.cast<PyEvent&>()));
            },
            py::is_operator())
        .def("__hash__",
             [](const PyEvent& e) {
                 // Hashes only track, tick and bytes, all of which __eq__ also compares. Equal
                 // events therefore hash alike without making their text.
                 return py::hash(py::make_tuple(e.track, e.tick, py::bytes(e.bytes)));
             })
        .def(py::pickle([](PyEvent& e) { return EventState(e); },
                        [](const py::tuple& t) { return EventFromState(t); }));
    // The Events sequence type and its iterator type, _EventsIterator.
    BindSequence<PyEvent>(
        m, "Events",
        "The events of a track in song order: made once, read without copying (len, indexing, "
        "slicing and iteration; events are made as they are asked for).",
        "event");

    // ---- notes and tempo
    {
        // The note's type, a struct sequence; its fields' names are those of the C++ Note.
        PyStructSequence_Field fields[] = {
            {"track", "The track (an index of Song.tracks)."},
            {"channel", "The channel, 0-15."},
            {"pitch", "The note number, 0-127 (60 is middle C)."},
            {"velocity", "The note-on's velocity, 1-127."},
            {"program",
             "The program of the last program change on the note's channel in its track before "
             "it (0-127), or -1 when there was none."},
            {"start_tick", "The note-on's tick."},
            {"end_tick", "The note-off's tick (for a held note, the end of its track)."},
            {"start", "The start in seconds."},
            {"end", "The end in seconds."},
            {"held",
             "True for a note-on that met no note-off (held to the end of its track; its SLG "
             "line has the length \"-\")."},
            {nullptr, nullptr}};
        // Ten fields, all ten in the tuple part, so the note unpacks and compares as a ten-item
        // tuple.
        PyStructSequence_Desc desc = {
            "kadenzo.Note",
            "A note: a note-on paired with its note-off as the SLG text pairs them (a note-off "
            "ends the oldest open note of its channel and pitch), in ticks and seconds. A named "
            "tuple: it compares, hashes and pickles as one.",
            fields, 10};
        // A new heap type. Its reference is handed to the module below.
        PyTypeObject* type = PyStructSequence_NewType(&desc);
        if (!type) throw py::error_already_set();
        // The module owns the type; the notes method fetches kadenzo.Note again from the module to
        // make each note.
        m.attr("Note") = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(type));
    }
    // Items are already Python objects, made by NoteObject.
    BindSequence<py::object>(m, "Notes",
                             "The notes of a song in song order (by start; of one tick, by "
                             "track): made once, read without copying.",
                             "note");

    // Read-only fields, copied from the library's TempoChange.
    py::class_<kadenzo::TempoChange>(m, "TempoChange", "A set-tempo event of the tempo map.")
        .def_readonly("tick", &kadenzo::TempoChange::tick, "Its tick.")
        .def_readonly("seconds", &kadenzo::TempoChange::seconds,
                      "Its time in seconds through the map.")
        .def_readonly("tempo", &kadenzo::TempoChange::tempo, "Microseconds per quarter note.")
        .def_readonly("bpm", &kadenzo::TempoChange::bpm, "Quarter notes per minute.")
        .def_readonly("track", &kadenzo::TempoChange::track, "The track it stands in.")
        .def("__repr__",
             [](const kadenzo::TempoChange& t) {
                 // For example <kadenzo.TempoChange tick=0 seconds=0.0 tempo=500000 bpm=120>.
                 return py::str("<kadenzo.TempoChange tick={} seconds={} tempo={} bpm={:.6g}>")
                     .format(t.tick, t.seconds, t.tempo, t.bpm);
             })
        .def(
            "__eq__",
            [](const kadenzo::TempoChange& a, const py::object& b) -> py::object {
                // Another type gets NotImplemented.
                if (!py::isinstance<kadenzo::TempoChange>(b))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                const auto& c = b.cast<const kadenzo::TempoChange&>();
                // bpm is left out because it follows from tempo (60,000,000 / tempo; 500000 gives
                // 120).
                return py::bool_(a.tick == c.tick && a.seconds == c.seconds && a.tempo == c.tempo &&
                                 a.track == c.track);
            },
            py::is_operator())
        .def("__hash__",
             [](const kadenzo::TempoChange& t) {
                 // Hashes tick, tempo and track, all of which __eq__ compares, so equal changes
                 // hash alike.
                 return py::hash(py::make_tuple(t.tick, t.tempo, t.track));
             })
        .def(py::pickle(
            [](const kadenzo::TempoChange& t) {
                // Five fields in the order the aggregate initializer below takes them.
                return py::make_tuple(t.tick, t.seconds, t.tempo, t.bpm, t.track);
            },
            [](const py::tuple& t) {
                // Any other length is refused before a field is read.
                if (t.size() != 5) throw std::runtime_error("not the state of a TempoChange");
                // Fields go in declaration order: tick, seconds, tempo, bpm, track.
                return kadenzo::TempoChange{t[0].cast<int64_t>(), t[1].cast<double>(),
                                            t[2].cast<int32_t>(), t[3].cast<double>(),
                                            t[4].cast<int32_t>()};
            }));

    // ---- tracks
    py::class_<PyTrack>(m, "Track", "A track or XF chunk of a song.")
        .def_property_readonly(
            "number", [](const PyTrack& t) { return t.track.number; },
            "Index from 0 (the SLG text and kadenzo-cli count from 1); -1 the XFIH chunk, -2 the "
            "XFKM chunk.")
        .def_property_readonly(
            "chunk", [](const PyTrack& t) { return t.track.chunk; },
            "\"MTrk\", \"XFIH\" or \"XFKM\".")
        .def_property_readonly(
            "name", [](const PyTrack& t) { return Text(t.track.name); },
            "Its first sequence or track name (\"\" when it has none).")
        .def_property_readonly(
            "event_count", [](const PyTrack& t) { return t.track.events; },
            "The number of its events, note-offs and the end of track included.")
        .def_property_readonly(
            "events", [](const PyTrack& t) { return EventsOf(t.song, t.track.number, 0); },
            "The events in song order, a sequence made once for the song (len, indexing, "
            "slicing, iteration).")
        .def(
            "events_with",
            [](const PyTrack& t, bool noComment, const std::string& centerC) {
                // LineSettings checks center_c and packs the two line settings. The events share
                // the track's cache with events, and only their SLG lines differ.
                return EventsOf(t.song, t.track.number, LineSettings(noComment, centerC));
            },
            py::kw_only(), py::arg("no_comment") = false, py::arg("center_c") = "C3",
            "The events, their SLG lines written with these settings.")
        .def(
            "__len__", [](const PyTrack& t) { return t.track.events; }, "The number of its events.")
        .def("__repr__", [](const PyTrack& t) {
            // For example <kadenzo.Track MTrk 1 'Piano', 120 events>.
            return py::str("<kadenzo.Track {} {} {!r}, {} events>")
                .format(t.track.chunk, t.track.number, Text(t.track.name), t.track.events);
        });
    // The Tracks sequence type and its iterator type, _TracksIterator.
    BindSequence<PyTrack>(m, "Tracks", "The tracks of a song, in order.", "track");

    // ---- songs
    py::class_<PySong, SongPtr>(
        m, "Song",
        "A song read by kadenzo.read(): its facts, tracks and events, notes and tempo map, and "
        "its outputs (to_slg, to_smf, write). It pickles as its SMF bytes and read options.")
        .def_property_readonly(
            "name", [](const PySong& s) { return Text(s.facts.name); },
            "The file's name without its folder (the name given for bytes).")
        .def_property_readonly(
            "path",
            [](const PySong& s) -> py::object {
                // None for a song read from bytes or standard input. Otherwise the path is decoded
                // as the file system has it.
                const std::string path = s.song.Path();
                return path.empty() ? py::object(py::none()) : PathName(path);
            },
            "The path the song was read from; None for bytes.")
        .def_property_readonly(
            "type",
            [](const PySong& s) { return s.Type() == kadenzo::FileType::SLG ? "slg" : "smf"; },
            "What was read: \"smf\" or \"slg\".")
        .def_property_readonly(
            "format", [](const PySong& s) { return s.facts.format; },
            "The SMF format: 0, 1 or 2 (mido's MidiFile.type).")
        .def_property_readonly(
            "time_base", [](const PySong& s) { return s.facts.timeBase; },
            "Ticks per quarter note (mido's ticks_per_beat; 0 for an SMPTE division).")
        .def_property_readonly(
            "division", [](const PySong& s) { return s.facts.division; },
            "The header's division word (bit 15 set: SMPTE frames and ticks).")
        .def_property_readonly(
            "event_count", [](const PySong& s) { return s.facts.events; },
            "The events of the whole song.")
        .def_property_readonly(
            "has_xfih", [](const PySong& s) { return s.facts.hasXFIH; },
            "The song has an XF information chunk.")
        .def_property_readonly(
            "has_xfkm", [](const PySong& s) { return s.facts.hasXFKM; },
            "The song has an XF karaoke chunk.")
        .def_property_readonly(
            "is_xfih", [](const PySong& s) { return s.facts.isXFIH; },
            "Its XF version ID declares an information header.")
        .def_property_readonly(
            "is_xfkm", [](const PySong& s) { return s.facts.isXFKM; },
            "Its XF version ID declares karaoke data.")
        .def_property_readonly(
            "tracks", [](const SongPtr& s) { return TracksOf(s); },
            "The tracks in order, a sequence (len, indexing, slicing, iteration).")
        .def_property_readonly(
            "xfih", [](const SongPtr& s) { return XFChunk(s, kadenzo::kXFIH); },
            "The XF information chunk as a Track, or None.")
        .def_property_readonly(
            "xfkm", [](const SongPtr& s) { return XFChunk(s, kadenzo::kXFKM); },
            "The XF karaoke chunk as a Track, or None.")
        .def_property_readonly(
            "messages", [](const PySong& s) { return MessageList(s.ReadMessages()); },
            "The messages of the read (cautions and notes; a stop raised ReadError).")
        .def_property_readonly(
            "write_messages",
            [](PySong& s) {
                // The vector is copied under the lock, because a write on another thread may be
                // replacing it.
                return MessageList(s.Locked([&s](kadenzo::Song&) { return s.writeMessages; }));
            },
            "The messages of the last to_slg, to_smf or write.")
        .def_property_readonly(
            "end_tick",
            [](PySong& s) { return s.Locked([](kadenzo::Song& x) { return x.EndTick(); }); },
            "The tick of the song's last event (its last end of track).")
        .def_property_readonly(
            "end_seconds",
            [](PySong& s) { return s.Locked([](kadenzo::Song& x) { return x.EndSeconds(); }); },
            "The song's length in seconds: the time of its last event (mido's "
            "MidiFile.length).")
        .def(
            "seconds", [](PySong& s, int64_t tick) { return s.Tempo().Seconds(tick); },
            py::arg("tick"), "A tick in seconds, through the song's tempo map.")
        .def(
            "seconds",
            [](PySong& s,
               const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& ticks) {
                // forcecast and c_style turn any integer array or sequence into contiguous int64,
                // so the loop reads from[i] in order.
                const py::buffer_info in = ticks.request();
                // The output has the input's shape; a 2×3 array of ticks gives a 2×3 array of
                // seconds.
                py::array_t<double> out(in.shape);
                auto* seconds = static_cast<double*>(out.request().ptr);
                const auto* from = static_cast<const int64_t*>(in.ptr);
                // The tempo map is fetched once and then read without the lock while the loop
                // runs.
                const kadenzo::detail::TempoMap& tempo = s.Tempo();
                for (py::ssize_t i = 0; i < in.size; ++i)
                    seconds[i] = tempo.Seconds(from[i]);
                return out;
            },
            py::arg("ticks"), "Ticks (a NumPy array or a sequence) in seconds, as an array.")
        .def(
            "notes",
            [](const SongPtr& s) {
                Sequence<py::object> seq;
                // The note list is made once per song and shared by this sequence and note_arrays.
                const auto notes = s->Notes();
                // The struct sequence type registered as kadenzo.Note.
                const py::object type = py::module_::import("kadenzo").attr("Note");
                seq.size = notes->size();
                seq.what = "notes";
                // Captures the notes and the type, so the sequence keeps both alive. Each item is
                // made only when asked for.
                seq.make = [notes, type](size_t i) {
                    return NoteObject(reinterpret_cast<PyTypeObject*>(type.ptr()), (*notes)[i]);
                };
                return seq;
            },
            "The notes of every track in song order (pretty_midi's notes of all instruments), "
            "a sequence made once: track, channel, pitch, velocity, program, start and end in "
            "ticks and seconds.")
        .def(
            "note_arrays", [](const SongPtr& s) { return NoteArrays(*s->Notes()); },
            "The notes as NumPy arrays, one per field, in song order: track (int32), channel, "
            "pitch, velocity, program (int16), start_tick, end_tick (int64), start, end "
            "(float64, seconds), held (bool). No Python object is made per note; "
            "pandas.DataFrame(song.note_arrays()) makes a table.")
        .def(
            "tempo_changes",
            [](PySong& s) { return s.Locked([](kadenzo::Song& x) { return x.TempoChanges(); }); },
            "The set-tempo events in song order, each with its tick, seconds, tempo and bpm "
            "(pretty_midi's get_tempo_changes()).")
        .def(
            "to_slg",
            [](PySong& s, std::optional<int> format, bool byChannel, bool xfText, bool lyrics,
               bool noComment, bool endTime, const std::string& centerC) {
                // Options checks format and Settings checks center_c, both before the song is
                // touched.
                const kadenzo::WriteOptions options =
                    Options(kadenzo::FileType::SLG, format, byChannel, xfText, lyrics,
                            Settings(noComment, endTime, centerC));
                std::string out;
                // Raises WriteError with .messages when the write fails or is refused.
                s.Write([&](kadenzo::Song& song) { return song.WriteBytes(out, options); });
                // SLG text keeps song bytes as they are; surrogateescape brings back bytes that
                // are not UTF-8, Shift_JIS lyrics for example.
                return Text(out);
            },
            py::kw_only(), py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false, py::arg("no_comment") = false,
            py::arg("end_time") = false, py::arg("center_c") = "C3",
            "The song as an SLG document (kadenzo-cli -t slg with the same options); raises "
            "WriteError when the options do not fit the song.")
        .def(
            "to_smf",
            [](PySong& s, std::optional<int> format, bool byChannel, bool xfText, bool lyrics) {
                // The SLG settings are empty here because an SMF output does not use them.
                const kadenzo::WriteOptions options =
                    Options(kadenzo::FileType::SMF, format, byChannel, xfText, lyrics, {});
                std::string out;
                s.Write([&](kadenzo::Song& song) { return song.WriteBytes(out, options); });
                return py::bytes(out);
            },
            py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false,
            "The song as a Standard MIDI File (kadenzo-cli -t smf with the same options); "
            "raises WriteError when the options do not fit the song.")
        .def(
            "write",
            [](PySong& s, const py::object& path, std::optional<std::string> type,
               std::optional<int> format, bool byChannel, bool xfText, bool lyrics, bool noComment,
               bool endTime, const std::string& centerC, bool overwrite) {
                // The target's bytes are used both for the write and for choosing the type by
                // extension.
                const std::string target = PathOf(path);
                kadenzo::WriteOptions options =
                    Options(TypeFrom(type, target), format, byChannel, xfText, lyrics,
                            Settings(noComment, endTime, centerC));
                // Without it, a write to the file the song was read from is refused with
                // "same_as_input".
                options.overwriteInput = overwrite;
                // A failure raises WriteError naming the target. On success the write's messages
                // are returned.
                return MessageList(
                    s.Write([&](kadenzo::Song& song) { return song.Write(target, options); },
                            PathName(target))
                        .messages);
            },
            py::arg("path"), py::kw_only(), py::arg("type") = py::none(),
            py::arg("format") = py::none(), py::arg("by_channel") = false,
            py::arg("xf_text") = false, py::arg("lyrics") = false, py::arg("no_comment") = false,
            py::arg("end_time") = false, py::arg("center_c") = "C3", py::arg("overwrite") = false,
            "Writes the song to a file (its type from the name's extension unless given: .slg "
            "and .txt are SLG, anything else SMF), to the side and renamed when complete; returns "
            "the messages. The file the song was read from (by any of its names) is refused with "
            "WriteError (code \"same_as_input\") unless overwrite=True.")
        .def(
            "__eq__",
            [](const SongPtr& a, const py::object& other) -> py::object {
                // Non-songs get NotImplemented.
                if (!py::isinstance<PySong>(other))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                const SongPtr b = other.cast<SongPtr>();
                // The same object is equal at once, without writing any SMF.
                if (a == b) return py::bool_(true);
                const auto& ma = a->ReadMessages();
                const auto& mb = b->ReadMessages();
                // The cheap fields are compared first; && stops at the first difference, so both
                // SMFs are written only when everything else matches. Writing them can raise
                // WriteError.
                const bool same = a->facts.name == b->facts.name && a->Type() == b->Type() &&
                                  a->facts.format == b->facts.format &&
                                  a->facts.division == b->facts.division &&
                                  ma.size() == mb.size() &&
                                  std::equal(ma.begin(), ma.end(), mb.begin(), SameMessage) &&
                                  SmfOf(*a) == SmfOf(*b);
                return py::bool_(same);
            },
            py::is_operator(),
            "Songs are equal when their names, types, read messages and SMF bytes are.")
        .def("__hash__", [](const PySong& s) { return py::hash(py::bytes(s.facts.name)); })
        .def(py::pickle([](PySong& s) { return SongPickleState(s); },
                        [](const py::tuple& t) { return SongFromState(t); }))
        .def("__repr__", [](const PySong& s) {
            // For example <kadenzo.Song 'song.mid' SMF format 1, 16 tracks>.
            return py::str("<kadenzo.Song {!r} {} format {}, {} tracks>")
                .format(Text(s.facts.name), s.Type() == kadenzo::FileType::SLG ? "SLG" : "SMF",
                        s.facts.format, s.facts.tracks);
        });

    // ---- functions
    // The module's functions are Python functions over these, so that they pickle by name (a
    // function of pybind11's does not: cloudpickle, which Dask uses, would send its capsule).
    m.def("_read", &Read, py::arg("source"), py::arg("center_c"), py::arg("name"));
    // Both paths are encoded before the GIL is released. The type comes from the output name
    // unless given.
    m.def("_convert",
          [](const py::object& src, const py::object& dst, std::optional<std::string> type,
             std::optional<int> format, bool byChannel, bool xfText, bool lyrics, bool noComment,
             bool endTime, const std::string& centerC) {
              // ValueError for a NUL byte in either path, before anything is read.
              const std::string input = PathOf(src), output = PathOf(dst);
              const kadenzo::WriteOptions options =
                  Options(TypeFrom(type, output), format, byChannel, xfText, lyrics,
                          Settings(noComment, endTime, centerC));
              kadenzo::Result result;
              {
                  // Convert reads and writes without the GIL, so several threads can convert in
                  // parallel.
                  py::gil_scoped_release release;
                  result = kadenzo::Convert(input, output, options);
              }
              // The error names the input for a failed read and the output for every other
              // failure, a refusal included.
              RaiseFor(result, PathName(result.failed == kadenzo::Step::Read ? input : output));
              // The messages of both steps of a successful conversion.
              return MessageList(result.messages);
          });
    // Only the three words are accepted; any other raises ValueError and leaves the language as it
    // was.
    m.def("_set_language", [](const std::string& language) {
        if (language == "ja")
            kadenzo::SetLanguage(kadenzo::Language::Japanese);
        else if (language == "en")
            kadenzo::SetLanguage(kadenzo::Language::English);
        else if (language == "auto")
            kadenzo::SetLanguage(kadenzo::Language::Automatic);
        else
            throw py::value_error("language must be \"en\", \"ja\" or \"auto\", not \"" + language +
                                  "\"");
    });
    // The language chosen, not the one resolved: "auto" until another is set.
    m.def("_get_language", [] { return LanguageWord(kadenzo::ChosenLanguage()); });
    // A dict from code to text template with %1, %2 placeholders, in order of the library's table.
    m.def("_message_codes", [] {
        py::dict codes;
        // TextLanguage resolves "auto" against the locale now. Each template is taken in that
        // language, and a code without an English text keeps its Japanese one.
        const bool english = kadenzo::TextLanguage() == kadenzo::Language::English;
        for (const kadenzo::MessageCodeInfo& info : kadenzo::MessageCodes())
            codes[py::str(info.code)] = Text(english ? info.english : info.japanese);
        return codes;
    });
    // Runs in the module's namespace, so these functions have "kadenzo" as their module and pickle
    // by name. It also adds duration properties to the Note struct sequence type.
    py::exec(R"python(
Note.duration = property(lambda note: note.end - note.start, doc="end - start, in seconds.")
Note.duration_ticks = property(lambda note: note.end_tick - note.start_tick,
                               doc="end_tick - start_tick.")


def read(source, *, center_c="C3", name=""):
    """Reads a song from a path (str or os.PathLike) or from its bytes (any bytes-like object:
    an SMF or an SLG document, named name), the note names of an SLG document with center_c
    ("C3" or "C4") as middle C.

    Raises ReadError when it cannot be read: for a missing file also a FileNotFoundError, for a
    folder an IsADirectoryError, without permission a PermissionError, each naming the path in
    .filename; ValueError for a path with a NUL byte, TypeError for anything else.
    """
    return _read(source, center_c, name)


def convert(src, dst, *, type=None, format=None, by_channel=False, xf_text=False, lyrics=False,
            no_comment=False, end_time=False, center_c="C3"):
    """Converts a file as kadenzo-cli SRC -o DST does (the output type from DST's extension
    unless given: .slg and .txt are SLG, anything else SMF; an output that is the input is
    refused) and returns the messages.

    Raises ReadError naming SRC or WriteError naming DST.
    """
    return _convert(src, dst, type, format, by_channel, xf_text, lyrics, no_comment, end_time,
                    center_c)


def set_language(language):
    """Chooses the language of the messages' texts from the next call on, for the whole
    process: "en", "ja", or "auto" (the default: the locale's, as kadenzo-cli reads it;
    Japanese under a Japanese locale, in the C and POSIX locales and where none is set, English
    under any other). Changes no environment variable and no locale. Message.code is the same
    in every language.
    """
    _set_language(language)


def get_language():
    """The language chosen with set_language(): "en", "ja" or "auto"."""
    return _get_language()


def message_codes():
    """Every code a message may have, with its text in the language of texts now (%1, %2 ...
    where values stand), as a dict.
    """
    return _message_codes()
)python",
             m.attr("__dict__"));
}
