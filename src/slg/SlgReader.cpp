// Reading an SLG document into the song: the header search, the header section, the track and
// XF sections, and the choice of class for each line. Tolerant of hand-edited documents: what
// cannot be read is reported and skipped, and only a missing header stops the read.
#include <algorithm>

#include "model/Converter.h"
#include "model/MusicalTime.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"
#include "slg/LineInput.h"
#include "slg/SlgText.h"
#include "vocabulary/MusicNote.h"

using namespace MyGlobal;
using Utility::EqualsKeyword;

namespace {

const char kFirstTime[] = "001|1|000";

// The chunk type a section line starts ("MTrk", "XFIH", "XFKM"), empty for any other line.
std::string SectionType(std::string_view field) {
    if (EqualsKeyword(field, "@MTrk")) return "MTrk";
    if (EqualsKeyword(field, "@XFIH")) return "XFIH";
    if (EqualsKeyword(field, "@XFKM")) return "XFKM";
    return {};
}

bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
    return text.size() >= keyword.size() && EqualsKeyword(text.substr(0, keyword.size()), keyword);
}

std::string_view FirstWord(std::string_view text) {
    return text.substr(0, text.find(' '));
}

// A channel from a line (1-16 in the text): 0-15; -1 when the text names none (0 or below). A
// channel beyond 16 is out of range: channel 16 is used, with a caution.
int32_t ChannelFromText(std::string_view text) {
    const int32_t number = Utility::ReadInt(text);
    if (number <= 0) return -1;
    return SlgText::NumberInRange("チャンネル", Utility::TrimBlanks(text), 1, 16) - 1;
}

bool IsChannelKeyword(std::string_view keyword) {
    return keyword == "POLY" || keyword == "CONT" || keyword == "PROG" || keyword == "MONO" ||
           keyword == "~" || keyword == "PITCH";
}

EventPtr ChannelEventFor(const std::string& keyword) {
    if (keyword == "POLY") return NewEvent<EventPoly>();
    if (keyword == "CONT") return NewEvent<EventCont>();
    if (keyword == "PROG") return NewEvent<EventProg>();
    if (keyword == "MONO") return NewEvent<EventMono>();
    if (keyword == "~" || keyword == "PITCH") return NewEvent<EventPitch>();
    return NewEvent<EventNoteOn>();
}

// The meta class named by a keyword that stands alone in its field; none for other keywords.
EventPtr NamedMetaEvent(std::string_view keyword) {
    static const struct {
        const char* keyword;
        uint8_t type;
    } kMeta[] = {{"@SEQ_NO", 0x00},    {"@TXT", 0x01},        {"@COPYRIGHT", 0x02},
                 {"@SEQ_NAME", 0x03},  {"@INSTRUMENT", 0x04}, {"@LYRIC", 0x05},
                 {"@MARKER", 0x06},    {"@CUE", 0x07},        {"@CH_PREFIX", 0x20},
                 {"@MIDI_PORT", 0x21}, {"@TEMPO", 0x51},      {"@SMPTE", 0x54},
                 {"@BEAT", 0x58},      {"@KEY", 0x59}};
    for (const auto& m : kMeta)
        if (EqualsKeyword(keyword, m.keyword)) return MakeMetaEvent(gArena, m.type);
    return nullptr;
}

// A time text that reads before the first tick (a measure or beat of 0 or below typed by hand)
// has no place in a MIDI file: the event goes to the first tick.
void KeepInSong(EventType& event) {
    if (event.Time >= 0) return;
    Message::DialogCautionShow("時間が曲の先頭より前です。曲の先頭として変換します。");
    event.Time = 0;
}

// A header value must be a number: "nan" or a word is no format or time base at all.
bool StartsWithNumber(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

void UnknownKeyword() {
    // Lines counted as an editor counts them: the identification line is line 1.
    Message::DialogCautionShow("Line:" + Utility::IntText(int64_t(gReadLine) + 1) +
                               "に不明なステータスコードがあります。行をとばします。");
}

}  // namespace

// ---------------------------------------------------------------- document

bool Converter::ReadSLG(ByteReader& stream) {
    std::vector<std::string> fields;
    for (;;) {
        if (stream.AtEnd()) {
            Message::DialogStopShow("ヘッダーチャンクが見つかりません。処理を中止します。");
            return false;
        }
        MyReadWrite::ReadData(stream, fields);
        Platform::Yield();
        if (!fields.empty() && EqualsKeyword(fields[0], "@MThd")) break;
    }
    gMThd = std::make_shared<ChunkMThd>();
    if (!gMThd->ReadSLG(stream)) return false;
    streamed_ = StreamTracks != nullptr && StreamTracks->Begin(stream);
    // Streamed, each section's events and list after the first are used again for the next
    // one; the first section's stay, as its time signatures number the later sections' lines.
    EventList spare;

    // Every section read (an XF section replaced by a later one included): the song's list is
    // made of them once the document is read.
    std::vector<TrackPtr> chunks;

    while (!stream.AtEnd()) {
        MyReadWrite::ReadData(stream, fields);
        if (!fields.empty()) {
            const std::string type = SectionType(fields[0]);
            if (!type.empty()) {
                auto track = std::make_shared<ChunkMTrk>();
                track->Type = type;
                if (type == "XFIH") {
                    track->TrackNumber = -1;
                    gXFIH = track;
                } else if (type == "XFKM") {
                    track->TrackNumber = -2;
                    gXFKM = track;
                } else {
                    track->TrackNumber = static_cast<int32_t>(gMTrk.size());
                    gMTrk.push_back(track);
                }
                chunks.push_back(track);
                const bool pass = streamed_ && type == "MTrk";
                const Arena::Mark mark = gArena.Top();
                if (pass) track->Events = std::move(spare);
                if (!track->ReadSLG(stream)) return false;
                if (pass) {
                    StreamTracks->Track(*track);
                    if (track->TrackNumber != 0) {
                        spare = std::move(track->Events);
                        spare.clear();
                        track->Events = EventList();
                        gArena.RewindTo(mark);
                    }
                }
                Message::gReadPosition.track = Message::ReadPosition::kNoTrack;
            } else {
                Message::DialogCautionShow(
                    "不明なトラックチャンクが見つかりました。読み飛ばします。");
                Message::DialogNoteShow(fields[0]);
            }
        }
        Platform::Yield();
    }
    gMThd->NumOfTracks = static_cast<int32_t>(gMTrk.size());
    // An XF chunk is written as it stands in the song: its events in time order, those of one
    // tick in the order of their lines (each note-off with its note's line), as in a track, and
    // its end of track last, no earlier than the note-offs that its notes' lengths place after
    // it.
    for (const TrackPtr& chunk : {gXFIH, gXFKM}) {
        if (!chunk) continue;
        EventList& events = chunk->Events;
        SortEventsByKey(events);
        const auto end = std::find_if(events.begin(), events.end(), [](const EventPtr e) {
            return e->Type1 == 0xFF && e->Type2 == 0x2F;
        });
        if (end == events.end() || end == events.end() - 1) continue;
        EventPtr last = *end;
        events.erase(end);
        last->Time = std::max(last->Time, events.back()->Time);
        events.push_back(last);
    }
    // A section's list holds its events in the order of the lines, each note's note-off after
    // its note-on: the song's list is sorted from them.
    if (streamed_) std::erase_if(chunks, [](const TrackPtr& c) { return c->Type == "MTrk"; });
    gEvents.MergeLater(std::move(chunks), false);
    return true;
}

// ---------------------------------------------------------------- header section

bool ChunkMThd::ReadSLG(ByteReader& stream) {
    IsSMFFile = false;
    bool formatKnown = false, timeBaseKnown = false;
    std::vector<std::string> fields;
    while (!stream.AtEnd()) {
        MyReadWrite::ReadData(stream, fields);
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
                    gTimeBase = division & 0x8000 ? 0 : division;
                    timeBaseKnown = usable = true;
                }
            } else if (key == "@END") {
                break;
            }
            if (!usable)
                Message::DialogCautionShow("未知のヘッダー情報「" + fields[0] +
                                           "」が含まれています。読み飛ばします。");
        }
        Platform::Yield();
    }
    if (formatKnown && timeBaseKnown) return true;
    Message::DialogStopShow("フォーマット情報又はタイムベース情報がありません。処理を中止します。");
    return false;
}

// ---------------------------------------------------------------- track section

void ChunkMTrk::ReadSLGEndOfTrack(EventPtr event, std::string_view timeString, int32_t serial) {
    event->SetProperty(TrackNumber, Channel, timeString, serial);
    KeepInSong(*event);
    Events.push_back(event);
}

bool ChunkMTrk::ReadSLG(ByteReader& stream) {
    ReadWithoutMap = TrackNumber != 0 && gBeatMap.empty();
    MusicalTime::StartTrack(TrackNumber);
    Message::gReadPosition.track = TrackNumber;
    int32_t current = -1;  // channel of channel-event lines that name none
    int32_t serial = 0;
    EventType* last = nullptr;        // continuation lines belong to it
    bool lastTakesBytes = false;      // it was made from a hexadecimal line
    const EventType* name = nullptr;  // the sequence name that named the track
    std::vector<std::string> fields;

    // The time text of the last event line, for an end of track without its own.
    auto lastTime = [&]() -> std::string { return last ? last->TimeString() : kFirstTime; };
    // A name given in hexadecimal lines is complete only after its continuation lines.
    auto finish = [&]() {
        if (name) SeqName = static_cast<const EventMeta*>(name)->Data;
    };

    while (!stream.AtEnd()) {
        if (gProgressCanceled) return false;
        // Relaxed: the progress display needs no ordering, and a full fence per event costs.
        gProgress.store(static_cast<int64_t>(stream.Position()), std::memory_order_relaxed);
        const size_t lineStart = stream.Position();
        MyReadWrite::ReadData(stream, fields);
        Platform::Yield();
        if (fields.empty()) continue;

        if (!SectionType(fields[0]).empty()) {
            // The next section begins before this one ended: end this one here, as at the end
            // of the document, and leave the line to the document reader.
            stream.SetPosition(lineStart);
            --gReadLine;
            break;
        }
        if (fields.size() >= 2 && !fields[1].empty() && fields[1].front() == '$') {
            if (last && lastTakesBytes)
                last->ReadSLG(fields);
            else if (last)
                Message::DialogCautionShow("不正な行があります。読み飛ばします。");
            continue;
        }
        if (EqualsKeyword(fields[0], "@END")) {
            ReadSLGEndOfTrack(NewEvent<EventMetaEnd>(), lastTime(), serial);
            finish();
            return true;
        }
        // A line of one field, or with nothing in the keyword field, has no event to make.
        if (fields.size() == 1 || fields[1].empty()) {
            Message::DialogCautionShow("不正な行があります。読み飛ばします。");
            continue;
        }

        EventPtr event;
        int32_t channel;
        bool takesBytes = false;
        std::string& key = fields[1];
        if (key.front() != '@') {
            const size_t colon = key.find(':');
            std::string prefix;
            if (colon != std::string::npos) {
                prefix = key.substr(0, colon);
                const size_t second = key.find(':', colon + 1);
                key = Utility::UpperAscii(std::string_view(key).substr(
                    colon + 1,
                    second == std::string::npos ? std::string::npos : second - colon - 1));
            } else {
                key = Utility::UpperAscii(key);
            }
            // A wrong note is worse than no note: a name that names none skips the line.
            int32_t note = 0;
            if (!IsChannelKeyword(key) && !MusicNote::ParseNoteName(key, note)) {
                Message::DialogCautionShow("不正な音名「" + key + "」があります。読み飛ばします。");
                continue;
            }
            if (colon != std::string::npos) current = ChannelFromText(prefix);
            channel = current;
            if (channel == -1) {
                Message::DialogCautionShow("チャンネル設定が有りません。0として変換します。");
                channel = 0;
            }
            Channel = -1;  // a channel prefix holds only until the next channel message
            event = ChannelEventFor(key);
        } else {
            channel = Channel;
            const std::string_view word = FirstWord(key);
            if (StartsWithKeyword(key, "@F0")) {
                event = NewEvent<EventF0>();
                takesBytes = true;
            } else if (StartsWithKeyword(key, "@F7")) {
                event = NewEvent<EventF7>();
                takesBytes = true;
            } else if (EqualsKeyword(key, "@CH")) {
                if (fields.size() >= 3)
                    current = ChannelFromText(fields[2]);
                else
                    Message::DialogCautionShow("チャンネル設定が無効です。");
                continue;
            } else if (EqualsKeyword(key, "@END")) {
                ReadSLGEndOfTrack(NewEvent<EventMetaEnd>(), fields[0], serial);
                finish();
                return true;
            } else if (EventPtr named = NamedMetaEvent(key)) {
                event = std::move(named);
            } else if (EqualsKeyword(word, "@SEQ_SPEC")) {
                event = NewEvent<EventMetaSeqSpec>();
                takesBytes = true;
            } else if (EqualsKeyword(word, "@META")) {
                std::string_view rest =
                    Utility::TrimBlanks(std::string_view(key).substr(word.size()));
                const auto type = static_cast<uint8_t>(Utility::ReadInt(FirstWord(rest)));
                if (type == 0x2F) {
                    // An end of track inside the track would cut the SMF written from it short.
                    UnknownKeyword();
                    continue;
                }
                // Bytes that their own line cannot give back (a text that cannot stand between
                // double quotes, a tempo of 0) come as "@META" and their type: the event is of
                // the class of its type, as it is read from an SMF.
                event = MakeMetaEvent(gArena, type);
                takesBytes = true;
            } else {
                UnknownKeyword();
                continue;
            }
        }

        event->SetProperty(TrackNumber, channel, fields[0], serial);
        KeepInSong(*event);
        // Stored before its values are read, so that the note-off a note line makes follows its
        // note-on: the two share a key when the note is of length 0.
        Events.push_back(event);
        event->ReadSLG(fields);
        if (!name && !SeqName.empty() && event->Type1 == 0xFF && event->Type2 == 0x03) name = event;
        last = event;
        lastTakesBytes = takesBytes;
        ++serial;
    }

    Message::DialogCautionShow("トラックの終止に達せずにファイルの最後まで読み込みました。",
                               "ファイルが不完全な場合があります。");
    ReadSLGEndOfTrack(NewEvent<EventMetaEnd>(), lastTime(), serial);
    finish();
    return true;
}
