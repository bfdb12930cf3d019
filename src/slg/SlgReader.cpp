// Reading an SLG document into the song: the header search, the header section, the track and
// XF sections, and the choice of class for each line. Tolerant of hand-edited documents: what
// cannot be read is reported and skipped, and only a missing header stops the read.
#include <algorithm>
#include <cstring>

#include "model/Converter.h"
#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"
#include "slg/LineInput.h"
#include "slg/SlgText.h"
#include "vocabulary/MusicNote.h"

using Utility::EqualsKeyword;

namespace {

const char kFirstTime[] = "001|1|000";

std::string_view FirstWord(std::string_view text) {
    return text.substr(0, text.find(' '));
}

// The chunk type a section line starts ("MTrk", "XFIH", "XFKM"), empty for any other line. The
// section's number and name are not read, so a line typed with blanks in place of its tabs
// ("@MTrk 2 ;Bass") starts the section all the same.
std::string SectionType(std::string_view field) {
    field = FirstWord(field);
    if (EqualsKeyword(field, "@MTrk")) return "MTrk";
    if (EqualsKeyword(field, "@XFIH")) return "XFIH";
    if (EqualsKeyword(field, "@XFKM")) return "XFKM";
    return {};
}

bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
    return text.size() >= keyword.size() && EqualsKeyword(text.substr(0, keyword.size()), keyword);
}

// Fields come trimmed: a blank inside one is where a tab was meant, when an editor typed spaces
// for the Tab key. The explanation of a line that cannot be read then says so.
bool HasBlank(std::string_view field) {
    return field.find(' ') != std::string_view::npos;
}
std::string BlanksForTabs(bool blanks) {
    return blanks ? Tr("フィールドはタブ文字で区切ります。この行は空白を使っています。")
                  : std::string();
}

// A channel from a line (1-16 in the text): 0-15; -1 when the text names none (0 or below). A
// channel beyond 16 is out of range: channel 16 is used, with a caution.
int32_t ChannelFromText(std::string_view text, const Song& song) {
    const int32_t number = Utility::ReadInt(text);
    if (number <= 0) return -1;
    return SlgText::NumberInRange(song, TrNoop("チャンネル"), Utility::TrimBlanks(text), 1, 16) - 1;
}

bool IsChannelKeyword(std::string_view keyword) {
    return keyword == "POLY" || keyword == "CONT" || keyword == "PROG" || keyword == "MONO" ||
           keyword == "~" || keyword == "PITCH";
}

EventPtr ChannelEventFor(const std::string& keyword, Song& song) {
    if (keyword == "POLY") return song.NewEvent<EventPoly>();
    if (keyword == "CONT") return song.NewEvent<EventCont>();
    if (keyword == "PROG") return song.NewEvent<EventProg>();
    if (keyword == "MONO") return song.NewEvent<EventMono>();
    if (keyword == "~" || keyword == "PITCH") return song.NewEvent<EventPitch>();
    return song.NewEvent<EventNoteOn>();
}

// The meta type named by a keyword that stands alone in its field; -1 for other keywords.
int NamedMetaType(std::string_view keyword) {
    static constexpr struct {
        const char* keyword;
        uint8_t type;
    } kMeta[] = {{"@SEQ_NO", 0x00},    {"@TXT", 0x01},        {"@COPYRIGHT", 0x02},
                 {"@SEQ_NAME", 0x03},  {"@INSTRUMENT", 0x04}, {"@LYRIC", 0x05},
                 {"@MARKER", 0x06},    {"@CUE", 0x07},        {"@CH_PREFIX", 0x20},
                 {"@MIDI_PORT", 0x21}, {"@TEMPO", 0x51},      {"@SMPTE", 0x54},
                 {"@BEAT", 0x58},      {"@KEY", 0x59}};
    for (const auto& m : kMeta)
        if (EqualsKeyword(keyword, m.keyword)) return m.type;
    return -1;
}

// A time text that reads before the first tick (a measure or beat of 0 or below typed by hand)
// has no place in a MIDI file: the event goes to the first tick.
void KeepInSong(EventType& event, const Song& song) {
    if (event.Time >= 0) return;
    song.Caution(Tr("時間が曲の先頭より前です。曲の先頭として変換します。"));
    event.Time = 0;
}

// A header value must be a number: "nan" or a word is no format or time base at all.
bool StartsWithNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

void UnknownKeyword(const Song& song, bool blanks = false) {
    // Lines counted as an editor counts them: the identification line is line 1.
    song.Caution(Tr("Line:%1に不明なステータスコードがあります。行をとばします。",
                    int64_t(song.gReadLine) + 1),
                 BlanksForTabs(blanks));
}

// An XF chunk is written as it stands in the song: its events in time order, those of one tick in
// the order of their lines (each note-off with its note's line), as in a track, and its end of
// track last, no earlier than the note-offs that its notes' lengths place after it.
void PutInTimeOrder(ChunkMTrk& chunk) {
    EventList& events = chunk.Events;
    SortEventsByKey(events);
    EndOfTrackLast(events, [](int32_t time, EventPtr end) {
        end->Time = std::max(end->Time, time);
        return end;
    });
}

// What a line of a track section is to the section: a line of the section, the first line of
// the next section (which ends this one before it), or its end ("@END" alone, ending at the
// time of the last event line, or as a keyword, at the line's own time).
enum class SectionLine { Other, NextSection, EndAtLast, EndAtItsTime };

SectionLine Classify(const std::vector<std::string>& fields) {
    if (fields.empty()) return SectionLine::Other;
    if (!SectionType(fields[0]).empty()) return SectionLine::NextSection;
    // A "$" line continues the bytes of the line before, whatever its first field says.
    if (fields.size() >= 2 && !fields[1].empty() && fields[1].front() == '$')
        return SectionLine::Other;
    if (EqualsKeyword(fields[0], "@END")) return SectionLine::EndAtLast;
    if (fields.size() >= 2 && EqualsKeyword(fields[1], "@END")) return SectionLine::EndAtItsTime;
    return SectionLine::Other;
}

// Whether a line may end a section: only a line whose first or second field begins with "@"
// can; the fields of the others need not be made.
bool MayEndSection(std::string_view line) {
    const size_t tab = line.find('\t');
    const std::string_view first = line.substr(0, tab);
    if (!first.empty() && first.front() == ';') return false;  // a comment line
    const std::string_view trimmed = Utility::TrimBlanks(first);
    if (!trimmed.empty() && trimmed.front() == '@') return true;
    if (tab == std::string_view::npos) return false;
    const std::string_view second = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    if (!second.empty() && second.front() == ';') return false;
    const std::string_view keyword = Utility::TrimBlanks(second);
    return !keyword.empty() && keyword.front() == '@';
}

// Where the reader of the track section whose lines start at pos will have stopped, and the
// lines it will have counted: found without reading the lines into events, so that the section
// can be read on another thread while this one goes on.
void SkipSection(std::string_view document, size_t& pos, int64_t& lines) {
    std::vector<std::string> fields;
    const char* const base = document.data();
    while (pos < document.size()) {
        // Only lines with an "@" are looked at; the lines before one are only counted.
        const void* found = std::memchr(base + pos, '@', document.size() - pos);
        size_t lineStart = document.size();
        if (found) {
            lineStart = static_cast<size_t>(static_cast<const char*>(found) - base);
            while (lineStart > pos && base[lineStart - 1] != '\n' && base[lineStart - 1] != '\r')
                --lineStart;
        }
        lines += static_cast<int64_t>(MyReadWrite::CountLineEnds(document, pos, lineStart));
        pos = lineStart;
        if (!found) {
            // A last line without its line end is a line too.
            const char last = document.empty() ? '\n' : document.back();
            if (pos > 0 && last != '\n' && last != '\r') ++lines;
            return;
        }
        const std::string_view line = MyReadWrite::LineAt(document, pos);
        ++lines;
        if (!MayEndSection(line)) continue;
        MyReadWrite::SplitFields(line, fields);
        switch (Classify(fields)) {
            case SectionLine::NextSection:
                pos = lineStart;
                --lines;
                return;
            case SectionLine::EndAtLast:
            case SectionLine::EndAtItsTime:
                return;
            case SectionLine::Other:
                break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- document

bool Converter::ReadSLG(ByteReader& stream) {
    // The identification line, which the reader does not count.
    MyReadWrite::SkipLine(stream);
    std::vector<std::string> fields;
    for (;;) {
        if (stream.AtEnd()) {
            song.Stop(Tr("ヘッダーチャンクが見つかりません。処理を中止します。"));
            return false;
        }
        MyReadWrite::ReadData(stream, fields, song);
        song.Yield();
        if (!fields.empty() && EqualsKeyword(fields[0], "@MThd")) break;
    }
    song.gMThd = std::make_shared<ChunkMThd>();
    if (!song.gMThd->ReadSLG(stream, song)) return false;
    ChunkReading chunks(*this, stream, [](ChunkMTrk& c, Song& local, ByteReader& reader) {
        return c.ReadSLG(reader, local);
    });
    size_t unused = 0;
    // Sections read on other threads end where SkipSection says: they never move the reading on.
    const auto takeBack = [&](size_t keep) {
        return chunks.TakeBack(keep, unused) != ChunkReading::Taken::Stopped;
    };
    while (!stream.AtEnd()) {
        MyReadWrite::ReadData(stream, fields, song);
        if (!fields.empty()) {
            const std::string type = SectionType(fields[0]);
            size_t end = stream.Position();
            int64_t lines = song.gReadLine;
            if (type == "MTrk" && chunks.MayGoAhead()) SkipSection(stream.Bytes(), end, lines);
            if (type == "MTrk" && chunks.Ahead(end - stream.Position())) {
                // As many sections under way as threads: each keeps its part of the document
                // in memory.
                if (!takeBack(static_cast<size_t>(TrackThreads) - 1)) return false;
                chunks.HandOff(stream.Position(), end, song.gReadLine);
                stream.SetPosition(end);
                song.gReadLine = static_cast<int32_t>(lines);
                continue;
            }
            // What is read here is read in order: the sections away come back first.
            if (!takeBack(0)) return false;
            if (!type.empty()) {
                // Streamed, the first section's events stay: its time signatures number the
                // later sections' lines.
                if (!chunks.Read(type, true, [&](ChunkMTrk& c) { return c.ReadSLG(stream, song); }))
                    return false;
            } else {
                song.Caution(Tr("不明なトラックチャンクが見つかりました。読み飛ばします。"));
                song.Note(fields[0]);
            }
        }
        song.Yield();
    }
    if (!takeBack(0)) return false;
    song.gMThd->NumOfTracks = static_cast<int32_t>(song.gMTrk.size());
    for (const TrackPtr& chunk : {song.gXFIH, song.gXFKM})
        if (chunk) PutInTimeOrder(*chunk);
    // A section's list holds its events in the order of the lines, each note's note-off after
    // its note-on: the song's list is sorted from them.
    chunks.Done(false);
    return true;
}

// ---------------------------------------------------------------- header section

bool ChunkMThd::ReadSLG(ByteReader& stream, Song& song) {
    IsSMFFile = false;
    bool formatKnown = false, timeBaseKnown = false;
    std::vector<std::string> fields;
    while (!stream.AtEnd()) {
        MyReadWrite::ReadData(stream, fields, song);
        if (!fields.empty()) {
            const std::string key = Utility::UpperAscii(fields[0]);
            bool usable = false;
            if (key == "@FORMAT" && fields.size() >= 2 && StartsWithNumber(fields[1])) {
                Format = Utility::ReadInt(fields[1]);
                formatKnown = usable = true;
            } else if (key == "@TIMEBASE" && fields.size() >= 2 && StartsWithNumber(fields[1])) {
                // The header's division word: ticks per quarter note, or with bit 15 set an
                // SMPTE division, which has no ticks per quarter note.
                const int32_t division = Utility::ReadInt(fields[1]);
                if (division >= 0 && division <= 0xFFFF) {
                    SMPTE = division;
                    song.gTimeBase = division & 0x8000 ? 0 : division;
                    timeBaseKnown = usable = true;
                }
            } else if (key == "@END") {
                break;
            }
            if (!usable)
                song.Caution(
                    Tr("未知のヘッダー情報「%1」が含まれています。読み飛ばします。", fields[0]),
                    BlanksForTabs(HasBlank(fields[0])));
        }
        song.Yield();
    }
    if (formatKnown && timeBaseKnown) return true;
    song.Stop(Tr("フォーマット情報又はタイムベース情報がありません。処理を中止します。"));
    return false;
}

// ---------------------------------------------------------------- track section

void ChunkMTrk::ReadSLGEndOfTrack(EventPtr event, std::string_view timeString, int32_t serial,
                                  Song& song) {
    event->SetProperty(TrackNumber, Channel, timeString, serial, song);
    KeepInSong(*event, song);
    Events.push_back(event);
}

namespace {

// One track section read line by line: what a line is decides which of the jobs below reads it.
class SectionReader {
public:
    SectionReader(ChunkMTrk& track, Song& song) : track_(track), song_(song) {}

    // Reads up to the section's end (its "@END", the next section's line, or the end of the
    // document); false for a cancel.
    bool Read(ByteReader& stream) {
        while (!stream.AtEnd()) {
            if (song_.gProgressCanceled) return false;
            // Relaxed: the progress display needs no ordering, and a full fence per line costs.
            song_.gProgress.store(static_cast<int64_t>(stream.Position()),
                                  std::memory_order_relaxed);
            const size_t lineStart = stream.Position();
            MyReadWrite::ReadData(stream, fields_, song_);
            song_.Yield();
            if (fields_.empty()) continue;
            const SectionLine kind = Classify(fields_);
            if (kind == SectionLine::NextSection) {
                // The next section begins before this one ended: end this one here, as at the
                // end of the document, and leave the line to the document reader.
                stream.SetPosition(lineStart);
                --song_.gReadLine;
                break;
            }
            if (kind == SectionLine::EndAtLast) {
                End(LastTime());
                return true;
            }
            if (kind == SectionLine::EndAtItsTime) {
                End(fields_[0]);
                return true;
            }
            Line();
        }
        song_.Caution(Tr("トラックの終止に達せずにファイルの最後まで読み込みました。"),
                      Tr("ファイルが不完全な場合があります。"));
        End(LastTime());
        return true;
    }

private:
    // One line of fields that neither ends the section nor begins the next.
    void Line() {
        std::vector<std::string>& fields = fields_;
        if (fields.size() >= 2 && !fields[1].empty() && fields[1].front() == '$') {
            Continuation();
            return;
        }
        // A line of one field, or with nothing in the keyword field, has no event to make.
        if (fields.size() == 1 || fields[1].empty()) {
            song_.Caution(Tr("不正な行があります。読み飛ばします。"),
                          BlanksForTabs(HasBlank(fields[0])));
            return;
        }
        if (fields[1].front() != '@') {
            if (EventPtr event = ChannelLine()) Store(event, false);
            return;
        }
        bool takesBytes = false;
        if (EventPtr event = MetaLine(takesBytes)) Store(event, takesBytes);
    }

    // A "$" line: more bytes of the event the last hexadecimal line made.
    void Continuation() {
        if (last_ && lastTakesBytes_)
            last_->ReadSLG(fields_, song_);
        else if (last_)
            song_.Caution(Tr("不正な行があります。読み飛ばします。"));
    }

    // A channel event line: its channel (from its prefix, or the one before) and its class;
    // none for a line to skip.
    EventPtr ChannelLine() {
        std::string& key = fields_[1];
        const size_t colon = key.find(':');
        std::string prefix;
        if (colon != std::string::npos) {
            prefix = key.substr(0, colon);
            const size_t second = key.find(':', colon + 1);
            key = Utility::UpperAscii(std::string_view(key).substr(
                colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1));
        } else {
            key = Utility::UpperAscii(key);
        }
        // A wrong note is worse than no note: a name that names none skips the line.
        int32_t note = 0;
        if (!IsChannelKeyword(key) &&
            !MusicNote::ParseNoteName(key, song_.ReadSettings().pCenterC, note)) {
            // "C3 100 1|000" in one field, or the time and the note in one ("001|1|000 C3").
            song_.Caution(Tr("不正な音名「%1」があります。読み飛ばします。", key),
                          BlanksForTabs(HasBlank(key) || HasBlank(fields_[0])));
            return nullptr;
        }
        if (colon != std::string::npos) current_ = ChannelFromText(prefix, song_);
        channel_ = current_;
        if (channel_ == -1) {
            song_.Caution(Tr("チャンネル設定が有りません。0として変換します。"));
            channel_ = 0;
        }
        track_.Channel = -1;  // a channel prefix holds only until the next channel message
        return ChannelEventFor(key, song_);
    }

    // A line whose keyword begins with "@": meta, system-exclusive or a channel directive; none
    // for a line that makes no event. takesBytes: its bytes may go on over "$" lines.
    EventPtr MetaLine(bool& takesBytes) {
        const std::string& key = fields_[1];
        channel_ = track_.Channel;
        const std::string_view word = FirstWord(key);
        if (StartsWithKeyword(key, "@F0") || StartsWithKeyword(key, "@F7")) {
            takesBytes = true;
            if (StartsWithKeyword(key, "@F0")) return song_.NewEvent<EventF0>();
            return song_.NewEvent<EventF7>();
        }
        if (EqualsKeyword(key, "@CH")) {
            if (fields_.size() >= 3)
                current_ = ChannelFromText(fields_[2], song_);
            else
                song_.Caution(Tr("チャンネル設定が無効です。"));
            return nullptr;
        }
        if (const int type = NamedMetaType(key); type >= 0)
            return MakeMetaEvent(song_.gArena, static_cast<uint8_t>(type));
        if (EqualsKeyword(word, "@SEQ_SPEC")) {
            takesBytes = true;
            return song_.NewEvent<EventMetaSeqSpec>();
        }
        if (EqualsKeyword(word, "@META")) {
            std::string_view rest = Utility::TrimBlanks(std::string_view(key).substr(word.size()));
            const auto type = static_cast<uint8_t>(Utility::ReadInt(FirstWord(rest)));
            if (type == 0x2F) {
                // An end of track inside the track would cut the SMF written from it short.
                UnknownKeyword(song_);
                return nullptr;
            }
            // Bytes that their own line cannot give back (a text that cannot stand between
            // double quotes, a tempo of 0) come as "@META" and their type: the event is of
            // the class of its type, as it is read from an SMF.
            takesBytes = true;
            return MakeMetaEvent(song_.gArena, type);
        }
        // "@TEMPO 120": a keyword that stands alone in its field, with its value after a blank.
        const bool blanks =
            word.size() < key.size() &&
            (EqualsKeyword(word, "@CH") || NamedMetaType(word) >= 0 || EqualsKeyword(word, "@END"));
        UnknownKeyword(song_, blanks);
        return nullptr;
    }

    // Stores the event a line made, with the line's values.
    void Store(EventPtr event, bool takesBytes) {
        event->SetProperty(track_.TrackNumber, channel_, fields_[0], serial_, song_);
        KeepInSong(*event, song_);
        // Stored before its values are read, so that the note-off a note line makes follows its
        // note-on: the two share a key when the note is of length 0.
        track_.Events.push_back(event);
        event->ReadSLG(fields_, song_);
        if (!name_ && !track_.SeqName.empty() && event->Type1 == 0xFF && event->Type2 == 0x03)
            name_ = event;
        last_ = event;
        lastTakesBytes_ = takesBytes;
        ++serial_;
    }

    // The section's end of track, at a time text.
    void End(std::string_view time) {
        track_.ReadSLGEndOfTrack(song_.NewEvent<EventMetaEnd>(), time, serial_, song_);
        // A name given in hexadecimal lines is complete only after its continuation lines.
        if (name_) track_.SeqName = static_cast<const EventMeta*>(name_)->Data;
    }

    // The time text of the last event line, for an end of track without its own.
    std::string LastTime() const { return last_ ? last_->TimeString(song_) : kFirstTime; }

    ChunkMTrk& track_;
    Song& song_;
    std::vector<std::string> fields_;
    int32_t current_ = -1;  // channel of channel-event lines that name none
    int32_t channel_ = -1;  // channel of the event being made
    int32_t serial_ = 0;
    EventType* last_ = nullptr;        // continuation lines belong to it
    bool lastTakesBytes_ = false;      // it was made from a hexadecimal line
    const EventType* name_ = nullptr;  // the sequence name that named the track
};

}  // namespace

bool ChunkMTrk::ReadSLG(ByteReader& stream, Song& song) {
    ReadWithoutMap = TrackNumber != 0 && song.gBeatMap.empty();
    MusicalTime::StartTrack(song, TrackNumber);
    song.gReadPosition.track = TrackNumber;
    return SectionReader(*this, song).Read(stream);
}
