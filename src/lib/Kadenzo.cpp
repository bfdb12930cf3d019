// The library's public API over the core: a song object that owns a core song with a sink of
// its own, so that every call hands back its messages as values. A conversion runs the same
// steps as kadenzo-cli's conversion of one file, so the outputs are the same, byte for byte.
#include "kadenzo/kadenzo.h"

#include <algorithm>
#include <functional>
#include <new>

#include "lib/SongState.h"
#include "lib/Texts.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "slg/SlgWriter.h"
#include "smf/SmfWriter.h"

namespace kadenzo {

const char* Version() {
    return KADENZO_VERSION;
}

// ---------------------------------------------------------------- messages

std::string_view Message::KindText() const {
    return detail::KindText(kind, language);
}

// Joins the text, the explanation and the place into one line: for example text "A", explanation
// "B" and where "track 1" give "<kind>: A B (track 1)". An empty text leaves no leading blank
// before the explanation.
std::string Message::Line() const {
    std::string body = text;
    if (!explanation.empty()) body += (body.empty() ? "" : " ") + explanation;
    if (!where.empty()) body += " (" + where + ")";
    // A plain message is printed as a note, as kadenzo-cli does; tabs and line ends become
    // blanks so that the message stays one line.
    const std::string_view kindText =
        detail::KindText(kind == MessageKind::Plain ? MessageKind::Note : kind, language);
    std::string line = std::string(kindText) + ": " + body;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return line;
}

// False for an empty list. Write and Convert use this to turn a step that reported success into a
// failure once any message in it is a Stop.
bool Result::HasStop() const {
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.kind == MessageKind::Stop; });
}

bool Result::HasCaution() const {
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.kind == MessageKind::Caution; });
}

// MakeMessage converts the core's kind to the library's kind with a plain cast, so both enums must
// keep the same numeric values.
static_assert(int(MessageKind::Stop) == int(::Message::Kind::Stop) &&
              int(MessageKind::Caution) == int(::Message::Kind::Caution) &&
              int(MessageKind::Note) == int(::Message::Kind::Note) &&
              int(MessageKind::Plain) == int(::Message::Kind::Plain));

// Only a dot after the last slash counts as an extension, so "dir.v2/song" is SMF. "Song.slg" and
// "a.Txt" are SLG. "a." and names with no dot are SMF.
FileType TypeForPath(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return FileType::SMF;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return ext == "SLG" || ext == "TXT" ? FileType::SLG : FileType::SMF;
}

// The names are indexed by the kind's numeric value, so their order has to follow EventKind's, one
// name per kind.
std::string_view KindName(EventKind kind) {
    static constexpr std::string_view kNames[] = {
        "note_off",       "note_on",        "poly_pressure",
        "control_change", "program_change", "channel_pressure",
        "pitch_bend",     "sysex",          "meta"};
    return kNames[static_cast<size_t>(kind)];
}

namespace detail {

// A message as the library hands it back: its code, and its texts in the call's language.
Message MakeMessage(::Message::Kind kind, const std::string& text, const std::string& explanation,
                    const std::string& where, Language language) {
    // The code is taken from the untranslated texts, so it is the same in every language; only the
    // texts are translated.
    Message m;
    m.kind = static_cast<MessageKind>(kind);
    m.code = CodeOf(kind, text, explanation);
    m.language = language;
    m.text = language == Language::English ? English(text) : text;
    m.explanation = language == Language::English ? English(explanation) : explanation;
    m.where = where;
    return m;
}

void CollectingSink::Show(::Message::Kind kind, const std::string& message,
                          const std::string& explanation, const std::string& where) {
    // With no Collecting alive, into is null and the message is dropped.
    if (!into) return;
    Message m = MakeMessage(kind, message, explanation, where, language);
    // The song says where while a read is under way; the parts are those its text names.
    if (!where.empty() && song && song->gReadPosition.active) {
        const ::Message::ReadPosition& at = song->gReadPosition;
        if (at.track >= 0) {
            m.chunk = "MTrk";
            m.track = at.track;
        } else if (at.track == -1 || at.track == -2) {
            m.chunk = at.track == -1 ? "XFIH" : "XFKM";
        }
        if (at.line >= 0) {
            m.line = at.line;
        } else {
            m.tick = at.tick;
            m.byte = at.offset;
        }
    }
    into->push_back(std::move(m));
}

::SlgSettings CoreSettings(const SlgSettings& s) {
    ::SlgSettings core;
    core.pNoComment = s.noComment;
    core.pAppendTimeToEnd = s.endTime;
    core.pCreator = s.creator;
    // C4 becomes 1 and every other choice becomes 0.
    core.pCenterC = s.centerC == CenterC::C4 ? 1 : 0;
    return core;
}

const ChunkMTrk* ChunkOf(const ::Song& song, int track) {
    // An out-of-range track, or a negative number other than the two XF numbers, gives null, as
    // does a chunk the song lacks.
    if (track >= 0)
        return static_cast<size_t>(track) < song.gMTrk.size() ? song.gMTrk[size_t(track)].get()
                                                              : nullptr;
    if (track == kXFIH) return song.gXFIH.get();
    if (track == kXFKM) return song.gXFKM.get();
    return nullptr;
}

void SongAccess::SetPath(kadenzo::Song& song, const std::string& path) {
    // A song that was moved from has no state, so its path is left unset.
    if (song.state_) song.state_->path = path;
}

}  // namespace detail

namespace {

using detail::CollectingSink;
using detail::CoreSettings;

// Messages go to result while this lives, in the language of the call.
class Collecting {
public:
    // Each call makes one of these on the stack. The destructor detaches the sink, so messages
    // raised after the call are dropped instead of reaching a Result that may be gone. Copying is
    // deleted so that no second detach can happen early.
    Collecting(CollectingSink& sink, Result& result) : sink_(sink) {
        sink.into = &result.messages;
        sink.language = detail::CurrentLanguage();
    }
    ~Collecting() { sink_.into = nullptr; }
    Collecting(const Collecting&) = delete;
    Collecting& operator=(const Collecting&) = delete;

private:
    CollectingSink& sink_;
};

OutputRequest Request(const WriteOptions& o) {
    OutputRequest request;
    request.fileType =
        o.type == FileType::SLG ? ::WriteOptions::FileType::SLG : ::WriteOptions::FileType::SMF;
    request.format = o.format;
    request.byChannel = o.byChannel;
    request.xfText = o.xfText;
    request.lyrics = o.lyrics;
    return request;
}

// The high nibble picks the channel message, so 0x93 gives NoteOn. Any status from 0xF0 up is Meta
// only when it is 0xFF; every other one is SysEx.
EventKind KindOf(uint8_t status) {
    switch (status & 0xF0) {
        case 0x80:
            return EventKind::NoteOff;
        case 0x90:
            return EventKind::NoteOn;
        case 0xA0:
            return EventKind::PolyPressure;
        case 0xB0:
            return EventKind::ControlChange;
        case 0xC0:
            return EventKind::ProgramChange;
        case 0xD0:
            return EventKind::ChannelPressure;
        case 0xE0:
            return EventKind::PitchBend;
        default:
            return status == 0xFF ? EventKind::Meta : EventKind::SysEx;
    }
}

}  // namespace

// ---------------------------------------------------------------- the song

namespace detail {

namespace {

// Only marked for translation here; Tr translates it where it is used.
const char kNotMidi[] = TrNoop("このファイルはSMF或いはSLGではありません。");

bool IsSMF(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "MThd";
}
// Nine bytes is the length of this signature, which is why ReadFile asks for nine bytes before
// deciding.
bool IsSLG(std::string_view bytes) {
    return bytes.size() >= 9 && bytes.substr(0, 9) == "%MIDIFILE";
}

}  // namespace

// Caches and the path are cleared before reading, so lists from an earlier song cannot outlive it.
// Running out of memory empties the song and reports it as a failed read. Collecting ends in the
// inner block, so the copy kept in readMessages holds every message of the read.
Result SongState::Read(const std::function<bool()>& read) {
    Result result;
    ForgetCaches();
    path.clear();
    {
        Collecting collecting(sink, result);
        try {
            result.ok = read();
        } catch (const std::bad_alloc&) {
            song.Clear();
            song.OutOfMemory();
            result.ok = false;
        }
        loaded = result.ok;
        if (!result.ok) result.failed = Step::Read;
    }
    readMessages = result.messages;
    return result;
}

bool SongState::ReadFile(const std::string& file, const ::SlgSettings& settings) {
    // Clears what an earlier read left in the converter; gF names the song in its messages.
    converter.Clear();
    song.gF = file;
    std::string bytes, detail;
    // The first bytes decide before the rest is read, so a device that never ends is refused at
    // once.
    const auto accept = [](std::string_view first) { return IsSMF(first) || IsSLG(first); };
    const FileIO::ReadError error =
        FileIO::ReadWholeFile(file, bytes, detail, FileIO::kInputLimit, accept, 9);
    switch (error) {
        case FileIO::ReadError::None:
            if (!converter.ReadBytes(std::move(bytes), settings)) return false;
            // The path is kept only after a successful read, and never for "-" (standard input).
            // An empty path turns off Write's check against overwriting the input.
            if (file != "-") path = file;
            return true;
        case FileIO::ReadError::Refused:
            song.Stop(Tr(kNotMidi));
            return false;
        case FileIO::ReadError::TooLarge:
            // The limit is in bytes; shifting by 20 gives whole megabytes, so a limit of 1<<26
            // bytes shows as 64.
            song.Stop(Tr("ファイルが大きすぎます。処理を中止します。"),
                      Tr("読み込めるファイルは%1MBまでです。", FileIO::kInputLimit >> 20));
            return false;
        default:
            song.Stop(Tr("ファイルを開くことができません。"), FileIO::ReadErrorText(error, detail));
            return false;
    }
}

// Callers pass either a target file or an out string, never both: Song::Write passes the path and
// Song::WriteBytes the string.
Result SongState::Write(const std::string* target, std::string* out, const WriteOptions& o) {
    Result result;
    Collecting collecting(sink, result);
    // The file the song was read from, by any of its names, is written over only when asked.
    if (target && loaded && !o.overwriteInput && !path.empty() &&
        FileIO::RefuseOwnInput(path, *target, sink)) {
        result.failed = Step::Write;
        return result;
    }
    ::WriteOptions options;
    std::string why;
    // refused marks options that could not be resolved, or a song that was never loaded. This
    // differs from a write that was tried and failed.
    if (!loaded || !ResolveOutput(song, Request(o), options, why)) {
        result.refused = true;
        result.failed = Step::Write;
        sink.Show(::Message::Kind::Stop,
                  loaded ? why : std::string(Tr("曲が読み込まれていません。")), {}, {});
        return result;
    }
    const ::SlgSettings settings = CoreSettings(o.slg);
    bool written = false;
    try {
        if (target) {
            written = converter.Write(options, settings, *target);
        } else if (converter.Prepare(options, settings)) {
            if (options.fileType == ::WriteOptions::FileType::SLG) {
                *out = converter.SLGText(settings);
                written = true;
            } else if (!TooManyTracks(converter.MTrk.size(), song)) {
                *out = converter.SMFBytes();
                written = true;
            }
        }
        // Options that found nothing to convert in the song say so.
        if (written && !result.HasStop())
            for (const OutputNote& note : converter.NothingConverted(options))
                song.Note(note.message, note.explanation);
    } catch (const std::bad_alloc&) {
        song.Work.Clear();
        song.OutOfMemory();
        written = false;
    }
    // The working copies are of no use once written; a long song's are large.
    song.Work.Clear();
    result.ok = written && !result.HasStop();
    if (!result.ok) result.failed = Step::Write;
    return result;
}

void SongState::ForgetCaches() {
    // The lock keeps TrackList and Tempo from filling the caches while they are cleared.
    std::lock_guard<std::mutex> lock(cacheMutex);
    trackLists.clear();
    tempo.reset();
}

std::shared_ptr<const EventList> SongState::TrackList(int track) {
    if (!loaded) return nullptr;
    const TrackPtr* chunk = track >= 0 && size_t(track) < song.gMTrk.size()
                                ? &song.gMTrk[size_t(track)]
                            : track == kXFIH ? &song.gXFIH
                            : track == kXFKM ? &song.gXFKM
                                             : nullptr;
    if (!chunk || !*chunk) return nullptr;
    // With 3 tracks, track 2 takes slot 2, -1 takes slot 3 and -2 takes slot 4. The vector is
    // sized to hold the tracks plus the two slots after them.
    const size_t slot = track >= 0 ? size_t(track) : song.gMTrk.size() + size_t(-track - 1);
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (trackLists.size() <= slot) trackLists.resize(song.gMTrk.size() + 2);
    std::shared_ptr<const EventList>& list = trackLists[slot];
    if (!list) {
        // A track's list is in song order once read, and is then lent as it is (the song's own
        // events are never changed); one that is not (the note-offs an SLG document's note lines
        // imply come last) is copied and ordered as the song's list is.
        const EventList& events = (*chunk)->Events;
        if (std::is_sorted(events.begin(), events.end(), KeyLess)) {
            // Aliasing constructor: the list shares ownership of the chunk while pointing at its
            // events, so the chunk stays alive while any caller holds the list.
            list = std::shared_ptr<const EventList>(*chunk, &events);
        } else {
            auto sorted = std::make_shared<EventList>(events);
            SortEventsByKey(*sorted);
            list = std::move(sorted);
        }
    }
    return list;
}

// The map is built outside the lock, so two threads may each build one. Only the first one stored
// is kept and handed back to both.
const TempoMap& SongState::Tempo() {
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (tempo) return *tempo;
    }
    auto map = std::make_shared<const TempoMap>(song);
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!tempo) tempo = std::move(map);
    return *tempo;
}

}  // namespace detail

Song::Song() : state_(std::make_unique<detail::SongState>()) {}
Song::~Song() = default;
Song::Song(Song&&) noexcept = default;
Song& Song::operator=(Song&&) noexcept = default;

// A song moved from has no state: it reads into a new one, and answers as an empty song.

Result Song::Read(const std::string& path, const SlgSettings& settings) {
    // A song that was moved from gets new state here instead of failing; the same holds in
    // ReadBytes, Write and WriteBytes.
    if (!state_) state_ = std::make_unique<detail::SongState>();
    detail::SongState& state = *state_;
    return state.Read([&] { return state.ReadFile(path, CoreSettings(settings)); });
}

Result Song::ReadBytes(std::string_view bytes, const SlgSettings& settings,
                       const std::string& name) {
    if (!state_) state_ = std::make_unique<detail::SongState>();
    detail::SongState& state = *state_;
    return state.Read([&] {
        // The given name stands for the file in the messages, since bytes have no path; path
        // itself stays empty.
        state.song.gF = name;
        return state.converter.ReadBytes(std::string(bytes), CoreSettings(settings));
    });
}

const std::vector<Message>& Song::ReadMessages() const {
    // A constant, so that the library keeps no state of its own.
    static constexpr std::vector<Message> kNone;
    if (!state_) return kNone;
    return state_->readMessages;
}

bool Song::Loaded() const {
    return state_ && state_->loaded;
}

Facts Song::GetFacts() const {
    Facts facts;
    if (!Loaded()) return facts;
    const ::Song& song = state_->song;
    const SongFacts core = ::Facts(song);
    facts.name = core.name;
    facts.type = core.isSMF ? FileType::SMF : FileType::SLG;
    facts.format = core.format;
    facts.timeBase = core.timeBase;
    // division is the header's SMPTE field as the core holds it.
    facts.division = song.gMThd->SMPTE;
    facts.events = core.events;
    facts.tracks = core.trackNames.size();
    facts.hasXFIH = core.hasXFIH;
    facts.hasXFKM = core.hasXFKM;
    facts.isXFIH = core.isXFIH;
    facts.isXFKM = core.isXFKM;
    return facts;
}

std::vector<Track> Song::Tracks() const {
    std::vector<Track> tracks;
    if (!Loaded()) return tracks;
    const ::Song& song = state_->song;
    for (size_t i = 0; i < song.gMTrk.size(); ++i) {
        const ChunkMTrk& chunk = *song.gMTrk[i];
        // Tracks are numbered from 0 in file order, the same numbers Events takes.
        tracks.push_back({static_cast<int>(i), "MTrk", chunk.SeqName, chunk.Events.size()});
    }
    return tracks;
}

std::vector<Track> Song::XFChunks() const {
    std::vector<Track> chunks;
    if (!Loaded()) return chunks;
    // XF chunks are numbered kXFIH and kXFKM, not by position; a chunk the song lacks is left out.
    for (const int number : {kXFIH, kXFKM})
        if (const ChunkMTrk* chunk = detail::ChunkOf(state_->song, number))
            chunks.push_back(
                {number, number == kXFIH ? "XFIH" : "XFKM", chunk->SeqName, chunk->Events.size()});
    return chunks;
}

std::vector<Event> Song::Events(int track, const SlgSettings& settings) const {
    std::vector<Event> events;
    // Events come from TrackList, so they are in song order even when the chunk's own list is not.
    const std::shared_ptr<const EventList> list = state_ ? state_->TrackList(track) : nullptr;
    if (!list) return events;
    const ::Song& song = state_->song;
    const ::SlgSettings core = CoreSettings(settings);
    events.reserve(list->size());
    ByteWriter bytes;
    for (const EventPtr e : *list) {
        Event event;
        event.tick = e->Time;
        event.time = e->TimeString(song);
        event.kind = KindOf(e->Type1);
        // Only channel messages (0x80 to 0xEF) get a channel; sysex and meta events leave it as it
        // is.
        if (e->Type1 >= 0x80 && e->Type1 < 0xF0) event.channel = e->Channel & 0x0F;
        // The writer's own bytes, at a delta time of 0 (one byte, left out).
        bytes.Clear();
        e->WriteSMF(bytes, e->Time, song);
        // With the time equal to the event's own, the delta time is 0 and takes one byte; dropping
        // it leaves the event's bytes alone.
        event.bytes = bytes.Bytes().substr(1);
        event.slg = e->MakeSLGString(song, core);
        events.push_back(std::move(event));
    }
    return events;
}

std::string Song::Path() const {
    return state_ ? state_->path : std::string();
}

Result Song::Write(const std::string& path, const WriteOptions& options) {
    if (!state_) state_ = std::make_unique<detail::SongState>();
    return state_->Write(&path, nullptr, options);
}

Result Song::WriteBytes(std::string& out, const WriteOptions& options) {
    // Cleared first, so a failed write leaves out empty.
    out.clear();
    if (!state_) state_ = std::make_unique<detail::SongState>();
    return state_->Write(nullptr, &out, options);
}

// ---------------------------------------------------------------- one file

Result Convert(const std::string& input, const std::string& output, const WriteOptions& options) {
    Result result;
    // The check against overwriting the input runs before any song exists, so this sink collects
    // its messages directly into the result.
    CollectingSink refusal;
    refusal.into = &result.messages;
    refusal.language = detail::CurrentLanguage();
    if (FileIO::RefuseOwnInput(input, output, refusal)) {
        result.failed = Step::Write;
        return result;
    }
    Song song;
    detail::SongState& state = *song.state_;
    // As kadenzo-cli: a song that keeps every track as it is is written while it is read, a
    // track at a time.
    std::unique_ptr<SlgStreamWriter> slg;
    std::unique_ptr<SmfStreamWriter> smf;
    const ::SlgSettings settings = CoreSettings(options.slg);
    // Streaming needs a file to write to. For "-" (standard output) the song is read whole and
    // written by SongState::Write.
    if (output != "-") {
        if (options.type == FileType::SLG) {
            slg = std::make_unique<SlgStreamWriter>(output, Request(options), settings);
            // The stream writer is attached before the read, so the converter can write tracks as
            // it reads them. Streamed tells afterwards whether it did.
            state.converter.StreamTracks = slg.get();
        } else {
            smf = std::make_unique<SmfStreamWriter>(output, Request(options));
            state.converter.StreamTracks = smf.get();
        }
    }
    const Result read = song.Read(input, options.slg);
    result.messages.insert(result.messages.end(), read.messages.begin(), read.messages.end());
    if (!read.ok) {
        result.failed = Step::Read;
        return result;
    }
    Result write;
    if (!state.converter.Streamed()) {
        write = state.Write(&output, nullptr, options);
    } else {
        // Finish writes what streaming left; its messages, including out-of-memory, go to write
        // like any other step.
        Collecting collecting(state.sink, write);
        try {
            write.ok = slg ? slg->Finish() : smf->Finish();
        } catch (const std::bad_alloc&) {
            state.song.OutOfMemory();
        }
        write.ok = write.ok && !write.HasStop();
        if (!write.ok) write.failed = Step::Write;
    }
    // The read's messages come first, then the write's. The outcome and failed step are the
    // write's, because a failed read has already returned.
    result.messages.insert(result.messages.end(), write.messages.begin(), write.messages.end());
    result.ok = write.ok;
    result.failed = write.failed;
    result.refused = write.refused;
    return result;
}

}  // namespace kadenzo
