// Reading a Standard MIDI File into the song: chunks, event framing, running status and the
// choice of class per status and meta type.
#include <algorithm>
#include <cstdint>

#include "model/Converter.h"
#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"

EventPtr MakeMetaEvent(Arena& arena, uint8_t type) {
    switch (type) {
        case 0x00:
            return EventType::New<EventMetaSeqNo>(arena);
        case 0x01:
            return EventType::New<EventMetaText>(arena);
        case 0x02:
            return EventType::New<EventMetaCopyright>(arena);
        case 0x03:
            return EventType::New<EventMetaSeqName>(arena);
        case 0x04:
            return EventType::New<EventMetaInstrument>(arena);
        case 0x05:
            return EventType::New<EventMetaLyric>(arena);
        case 0x06:
            return EventType::New<EventMetaMarker>(arena);
        case 0x07:
            return EventType::New<EventMetaCue>(arena);
        case 0x20:
            return EventType::New<EventMetaChPrefix>(arena);
        case 0x21:
            return EventType::New<EventMetaMidiPort>(arena);
        case 0x2F:
            return EventType::New<EventMetaEnd>(arena);
        case 0x51:
            return EventType::New<EventMetaTempo>(arena);
        case 0x54:
            return EventType::New<EventMetaSMPTE>(arena);
        case 0x58:
            return EventType::New<EventMetaBeat>(arena);
        case 0x59:
            return EventType::New<EventMetaKey>(arena);
        case 0x7F:
            return EventType::New<EventMetaSeqSpec>(arena);
        default:
            return EventType::New<EventMetaUnknown>(arena, type);
    }
}

EventPtr MakeChannelEvent(Arena& arena, uint8_t status) {
    switch (status & 0xF0) {
        case 0x80:
            return EventType::New<EventNoteOff>(arena);
        case 0x90:
            return EventType::New<EventNoteOn>(arena);
        case 0xA0:
            return EventType::New<EventPoly>(arena);
        case 0xB0:
            return EventType::New<EventCont>(arena);
        case 0xC0:
            return EventType::New<EventProg>(arena);
        case 0xD0:
            return EventType::New<EventMono>(arena);
        default:
            return EventType::New<EventPitch>(arena);
    }
}

namespace {

const char kEndOfFile[] =
    TrNoop("トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。");

}  // namespace

bool ChunkMThd::ReadSMF(ByteReader& stream, Song& song) {
    IsSMFFile = true;
    Length = stream.ReadInt32();
    const size_t formatAt = stream.Position();
    Format = stream.ReadInt16();
    NumOfTracks = stream.ReadInt16();
    SMPTE = stream.ReadUInt16();
    if (static_cast<uint16_t>(Format) > 2 && !stream.Overrun()) {
        song.gReadPosition.Event(-1, static_cast<int64_t>(formatAt));
        song.Caution(Tr("ヘッダーのフォーマット番号%1は不明です。", static_cast<uint16_t>(Format)),
                     Tr("フォーマット2と同じように、トラックをそのまま読み込みます。"));
    }
    if (SMPTE & 0x8000) {
        song.Note(Tr("時間単位が絶対時間のファイルです。拍子単位のSLGへの書出はできません。"));
    } else {
        song.gTimeBase = SMPTE & 0x7FFF;
    }
    UnknownData = stream.Read(int64_t(Length) - 6);
    return true;
}

namespace {

// One track chunk read event by event: the framing of each event (delta time, status, running
// status), the class its status makes, and what is said at the track's end.
class TrackReader {
public:
    TrackReader(ChunkMTrk& track, Song& song, ByteReader& stream)
        : track_(track), song_(song), stream_(stream) {}

    // Reads the events up to the end of track; false after a stop or a cancel.
    bool Read() {
        for (;;) {
            if (song_.gProgressCanceled) return false;
            // Relaxed: the progress display needs no ordering, and a full fence per event costs.
            song_.gProgress.store(static_cast<int64_t>(stream_.Position()),
                                  std::memory_order_relaxed);
            if (stream_.AtEnd()) {
                // Nothing left where an event must start: say so rather than report its zeros.
                song_.gReadPosition.Event(time_, song_.gProgress);
                song_.Stop(Tr(kEndOfFile));
                return false;
            }
            uint8_t status = 0;
            if (!Frame(status)) return false;
            bool ended = false;
            EventPtr event = Make(status, ended);
            if (ended) break;
            if (!event) return false;
            event->ReadSMF(stream_, song_);
            track_.Events.push_back(event);
            ++serial_;
            song_.Yield();
            if (stream_.AtEnd()) {
                song_.Stop(Tr(kEndOfFile));
                return false;
            }
            running_ = status < 0xF0 ? status : 0;
        }
        End();
        return true;
    }

private:
    // The delta time and status of the next event (the running status for a data byte); the
    // time advanced. False after a stop.
    bool Frame(uint8_t& status) {
        const uint32_t delta = static_cast<uint32_t>(Utility::ReadVariableLength(stream_));
        status = stream_.ReadUInt8();
        song_.gReadPosition.Event(int64_t(time_) + delta,
                                  song_.gProgress.load(std::memory_order_relaxed));
        if (stream_.Overrun()) {
            // The delta time or the status ran past the end: the zeros read there are no event.
            song_.Stop(Tr(kEndOfFile));
            return false;
        }
        if (status < 0x80) {
            if (running_ < 0x80) {
                song_.Stop(Tr("無効なランニングステータスです。処理を中止します。"));
                return false;
            }
            stream_.SetPosition(stream_.Position() - 1);
            status = running_;
        }
        time_ += delta;
        if (time_ < delta || time_ > uint32_t(INT32_MAX)) {
            // Ticks past 2^31 have no time text and no place in a written file.
            song_.Stop(Tr("時間が長すぎます。処理を中止します。"));
            return false;
        }
        return true;
    }

    // The event of a status, its track, channel, time and serial number set; none (ended set)
    // at the end of track, none after a stop.
    EventPtr Make(uint8_t status, bool& ended) {
        EventPtr event;
        int32_t channel;
        if (status >= 0xF0) {
            channel = track_.Channel;
            if (status == 0xF0) {
                event = song_.NewEvent<EventF0>();
            } else if (status == 0xF7) {
                event = song_.NewEvent<EventF7>();
            } else if (status == 0xFF) {
                const uint8_t type = stream_.ReadUInt8();
                if (type == 0x2F) {
                    ended = true;
                    return nullptr;
                }
                event = MakeMetaEvent(song_.gArena, type);
            } else {
                song_.Stop(Tr("不明なステータスコードが見つかりました。処理を中止します。"));
                return nullptr;
            }
        } else {
            channel = status & 0x0F;
            track_.Channel = -1;  // a channel prefix holds only until the next channel message
            event = MakeChannelEvent(song_.gArena, status);
        }
        event->SetProperty(track_.TrackNumber, channel, static_cast<int32_t>(time_), serial_);
        return event;
    }

    // The end of track, and what the track has to say about how it ended.
    void End() {
        auto* end = song_.NewEvent<EventMetaEnd>();
        end->SetProperty(track_.TrackNumber, track_.Channel, static_cast<int32_t>(time_), serial_);
        end->ReadSMF(stream_, song_);
        track_.Events.push_back(end);
    }

    ChunkMTrk& track_;
    Song& song_;
    ByteReader& stream_;
    uint32_t time_ = 0;
    int32_t serial_ = 0;
    uint8_t running_ = 0;
};

}  // namespace

bool ChunkMTrk::ReadSMF(ByteReader& stream, Song& song) {
    const int64_t length = stream.ReadInt32();
    const int64_t bodyStart = static_cast<int64_t>(stream.Position());

    ReadWithoutMap = TrackNumber != 0 && song.gBeatMap.empty();
    MusicalTime::StartTrack(song, TrackNumber);
    song.gReadPosition.track = TrackNumber;
    // An event takes at least two bytes: reserving from the stated length spares the lists
    // their regrowth on long tracks. A length beyond the bytes left is no guide, and all tracks
    // together never reserve more than the file's bytes can hold.
    const int64_t left = static_cast<int64_t>(stream.Length() - stream.Position());
    if (length >= 0 && length <= left) {
        const size_t wanted = std::min<size_t>(static_cast<size_t>(length) / 2, song.ReserveLeft);
        Events.reserve(wanted);
        song.ReserveLeft -= wanted;
    }
    if (!TrackReader(*this, song, stream).Read()) return false;

    if (static_cast<int64_t>(stream.Position()) != bodyStart + length) {
        song.Caution(
            Tr("ヘッダーに記録されたデータ長と実際のデータ長が異なります。"),
            Tr("出力されたファイルは不完全な場合があります。トラック種別：%1トラック番号：%2", Type,
               TrackNumber));
    }
    if (!song.gNoteOn.Empty()) song.Caution(Tr("ノートオフのないノートオンが見つかりました。"));
    song.gNoteOn.Clear();
    return true;
}

namespace {
// What stood where a chunk ID was looked for, fit to be shown on one line: the four bytes with
// every byte that is not printable ASCII as \xNN, or what was left at the end of the file.
std::string ChunkIdText(const std::string& id) {
    std::string text;
    for (const char c : id) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text.push_back(c);
        } else {
            text += "\\x";
            Hex::AppendHexByte(text, byte);
        }
    }
    if (id.size() == 4) return text;
    if (id.empty()) return Tr("チャンクIDがありません（ファイルの終わり）");
    return TrN("ファイルの終わりの%1バイト: %2", "ファイルの終わりの%1バイト: %2", id.size(),
               id.size(), text);
}

// The header's track count against the tracks found: every track present is read, but a count
// that disagrees tells of a damaged file.
void TrackCountAgrees(Song& song) {
    const size_t stated = static_cast<uint16_t>(song.gMThd->NumOfTracks);
    if (stated == song.gMTrk.size()) return;
    song.gReadPosition.track = Message::ReadPosition::kNoTrack;
    song.gReadPosition.Event(-1, 10);  // the count's place in the header
    song.Caution(Tr("ヘッダーに記録されたトラック数（%1）と実際のトラック数（%2）が異なります。",
                    stated, song.gMTrk.size()),
                 Tr("見つかったトラックをすべて読み込みました。"));
}

}  // namespace

bool Converter::ReadSMF(ByteReader& stream) {
    song.ReserveLeft = stream.Length() / 2;
    song.gMThd = std::make_shared<ChunkMThd>();
    song.gMThd->ReadSMF(stream, song);
    if (stream.Overrun()) {
        // A header cut short is a file cut short.
        song.Stop(Tr(kEndOfFile));
        return false;
    }
    ChunkReading chunks(*this, stream, [](ChunkMTrk& c, Song& local, ByteReader& reader) {
        return c.ReadSMF(reader, local);
    });
    // Takes back the tracks read on other threads; false when the read is over (stopped).
    const auto takeBack = [&](size_t keep) {
        size_t movedTo = 0;
        switch (chunks.TakeBack(keep, movedTo)) {
            case ChunkReading::Taken::Stopped:
                return false;
            case ChunkReading::Taken::Moved:
                // A track ended elsewhere than its length said: the chunks after it are where
                // it ended, as one thread would have read them.
                stream.SetPosition(movedTo);
                break;
            case ChunkReading::Taken::Fine:
                break;
        }
        return true;
    };
    // Where the next chunk starts if the track at the reader ends where its length says.
    const auto nextChunk = [&stream](size_t at) {
        ByteReader lengthField(ByteReader::View{}, stream.Bytes());
        lengthField.SetPosition(at + 4);
        const int64_t length = lengthField.ReadInt32();
        const size_t left = stream.Length() - at - 8;
        return length >= 0 && static_cast<uint64_t>(length) <= left
                   ? at + 8 + static_cast<size_t>(length)
                   : stream.Length();
    };
    // A file without chunks still has its first chunk looked for.
    for (bool first = true;; first = false) {
        const size_t at = stream.Position();
        if (stream.Bytes().substr(at, 4) == "MTrk" && stream.Length() - at >= 8 &&
            chunks.Ahead(nextChunk(at) - at)) {
            // The next chunk is taken to start where this one's length ends it; the track read
            // on another thread tells whether it did.
            const size_t next = nextChunk(at);
            // One more track than threads is kept under way: a thread that finishes finds the next
            // one waiting while this one writes what came back.
            if (!takeBack(static_cast<size_t>(TrackThreads))) return false;
            if (stream.Position() != at) continue;
            chunks.HandOff(at + 4, next, 0);
            stream.SetPosition(next);
            if (!stream.AtEnd()) continue;
        }
        // What is read here is read in order: the tracks away come back first.
        const size_t before = stream.Position();
        if (!takeBack(0)) return false;
        if (stream.Position() != before) continue;
        if (stream.AtEnd() && !first) {
            TrackCountAgrees(song);
            chunks.Done(true);
            return true;
        }
        song.gReadPosition.Event(-1, static_cast<int64_t>(stream.Position()));
        song.gReadPosition.track = Message::ReadPosition::kNoTrack;
        const std::string id = stream.Read(4);
        if (id == "MTrk" || id == "XFIH" || id == "XFKM") {
            if (!chunks.Read(id, false, [&](ChunkMTrk& c) { return c.ReadSMF(stream, song); }))
                return false;
        } else {
            song.Caution(Tr("不明なチャンクが見つかりました。"),
                         Tr("このチャンクをスキップします。"));
            song.Plain(ChunkIdText(id));
            int64_t length = static_cast<uint32_t>(stream.ReadInt32());
            // A length beyond the file (or read from a negative field) ends the file here.
            stream.Skip(length);
        }
        song.Yield();
        if (stream.AtEnd()) {
            TrackCountAgrees(song);
            chunks.Done(true);
            return true;
        }
    }
}
