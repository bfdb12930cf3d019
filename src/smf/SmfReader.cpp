// Reading a Standard MIDI File into the song: chunks, event framing, running status and the
// choice of class per status and meta type.
#include <algorithm>
#include <cstdint>

#include "model/Converter.h"
#include "model/MusicalTime.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"

using namespace MyGlobal;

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

// Track list entries that may still be reserved ahead while this file is read.
size_t gReserveLeft = 0;

const char kEndOfFile[] =
    "トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。";

}  // namespace

bool ChunkMThd::ReadSMF(ByteReader& stream) {
    IsSMFFile = true;
    Length = stream.ReadInt32();
    const size_t formatAt = stream.Position();
    Format = stream.ReadInt16();
    NumOfTracks = stream.ReadInt16();
    SMPTE = stream.ReadUInt16();
    if (static_cast<uint16_t>(Format) > 2 && !stream.Overrun()) {
        Message::gReadPosition.Event(-1, static_cast<int64_t>(formatAt));
        Message::DialogCautionShow("ヘッダーのフォーマット番号" +
                                       Utility::IntText(static_cast<uint16_t>(Format)) +
                                       "は不明です。",
                                   "フォーマット2と同じように、トラックをそのまま読み込みます。");
    }
    if (SMPTE & 0x8000) {
        Message::DialogNoteShow(
            "時間単位が絶対時間のファイルです。拍子単位のSLGへの書出はできません。");
    } else {
        gTimeBase = SMPTE & 0x7FFF;
    }
    UnknownData = stream.Read(int64_t(Length) - 6);
    return true;
}

bool ChunkMTrk::ReadSMF(ByteReader& stream) {
    const int64_t length = stream.ReadInt32();
    const int64_t bodyStart = static_cast<int64_t>(stream.Position());

    ReadWithoutMap = TrackNumber != 0 && gBeatMap.empty();
    MusicalTime::StartTrack(TrackNumber);
    Message::gReadPosition.track = TrackNumber;
    // An event takes at least two bytes: reserving from the stated length spares the lists
    // their regrowth on long tracks. A length beyond the bytes left is no guide, and all tracks
    // together never reserve more than the file's bytes can hold.
    const int64_t left = static_cast<int64_t>(stream.Length() - stream.Position());
    if (length >= 0 && length <= left) {
        const size_t wanted = std::min<size_t>(static_cast<size_t>(length) / 2, gReserveLeft);
        Events.reserve(wanted);
        gReserveLeft -= wanted;
    }

    uint32_t time = 0;
    int32_t serial = 0;
    uint8_t running = 0;
    for (;;) {
        if (gProgressCanceled) return false;
        // Relaxed: the progress display needs no ordering, and a full fence per event costs.
        gProgress.store(static_cast<int64_t>(stream.Position()), std::memory_order_relaxed);
        if (stream.AtEnd()) {
            // Nothing left where an event must start: say so rather than report its zeros.
            Message::gReadPosition.Event(time, gProgress);
            Message::DialogStopShow(kEndOfFile);
            return false;
        }

        uint32_t delta = static_cast<uint32_t>(Utility::ReadVariableLength(stream));
        uint8_t status = stream.ReadUInt8();
        Message::gReadPosition.Event(int64_t(time) + delta,
                                     gProgress.load(std::memory_order_relaxed));
        if (stream.Overrun()) {
            // The delta time or the status ran past the end: the zeros read there are no event.
            Message::DialogStopShow(kEndOfFile);
            return false;
        }
        if (status < 0x80) {
            if (running < 0x80) {
                Message::DialogStopShow("無効なランニングステータスです。処理を中止します。");
                return false;
            }
            stream.SetPosition(stream.Position() - 1);
            status = running;
        }
        time += delta;
        if (time < delta || time > uint32_t(INT32_MAX)) {
            // Ticks past 2^31 have no time text and no place in a written file.
            Message::DialogStopShow("時間が長すぎます。処理を中止します。");
            return false;
        }
        const int32_t now = static_cast<int32_t>(time);

        EventPtr event;
        int32_t channel;
        if (status >= 0xF0) {
            channel = Channel;
            if (status == 0xF0) {
                event = NewEvent<EventF0>();
            } else if (status == 0xF7) {
                event = NewEvent<EventF7>();
            } else if (status == 0xFF) {
                uint8_t type = stream.ReadUInt8();
                if (type == 0x2F) break;
                event = MakeMetaEvent(gArena, type);
            } else {
                Message::DialogStopShow(
                    "不明なステータスコードが見つかりました。処理を中止します。");
                return false;
            }
        } else {
            channel = status & 0x0F;
            Channel = -1;  // a channel prefix holds only until the next channel message
            event = MakeChannelEvent(gArena, status);
        }

        event->SetProperty(TrackNumber, channel, now, serial);
        event->ReadSMF(stream);
        Events.push_back(event);
        ++serial;

        Platform::Yield();
        if (stream.AtEnd()) {
            Message::DialogStopShow(kEndOfFile);
            return false;
        }
        running = status < 0xF0 ? status : 0;
    }

    auto* end = NewEvent<EventMetaEnd>();
    end->SetProperty(TrackNumber, Channel, static_cast<int32_t>(time), serial);
    end->ReadSMF(stream);
    Events.push_back(end);

    if (static_cast<int64_t>(stream.Position()) != bodyStart + length) {
        Message::DialogCautionShow("ヘッダーに記録されたデータ長と実際のデータ長が異なります。",
                                   "出力されたファイルは不完全な場合があります。トラック種別：" +
                                       Type + "トラック番号：" + Utility::IntText(TrackNumber));
    }
    if (!gNoteOn.Empty())
        Message::DialogCautionShow("ノートオフのないノートオンが見つかりました。");
    gNoteOn.Clear();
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
    if (id.empty()) return "チャンクIDがありません（ファイルの終わり）";
    return "ファイルの終わりの" + Utility::IntText(int64_t(id.size())) + "バイト: " + text;
}

// The header's track count against the tracks found: every track present is read, but a count
// that disagrees tells of a damaged file.
void TrackCountAgrees() {
    const size_t stated = static_cast<uint16_t>(gMThd->NumOfTracks);
    if (stated == gMTrk.size()) return;
    Message::gReadPosition.track = Message::ReadPosition::kNoTrack;
    Message::gReadPosition.Event(-1, 10);  // the count's place in the header
    Message::DialogCautionShow("ヘッダーに記録されたトラック数（" + Utility::IntText(stated) +
                                   "）と実際のトラック数（" + Utility::IntText(gMTrk.size()) +
                                   "）が異なります。",
                               "見つかったトラックをすべて読み込みました。");
}

}  // namespace

bool Converter::ReadSMF(ByteReader& stream) {
    // Every chunk read, in file order (an XF chunk replaced by a later one included): the song's
    // list is their merge, made once the file is read.
    std::vector<TrackPtr> chunks;
    gReserveLeft = stream.Length() / 2;
    gMThd = std::make_shared<ChunkMThd>();
    gMThd->ReadSMF(stream);
    if (stream.Overrun()) {
        // A header cut short is a file cut short.
        Message::DialogStopShow(kEndOfFile);
        return false;
    }
    streamed_ = StreamTracks != nullptr && StreamTracks->Begin(stream);
    // Streamed, each MTrk chunk's events and list are used again for the next one.
    EventList spare;
    for (;;) {
        Message::gReadPosition.Event(-1, static_cast<int64_t>(stream.Position()));
        Message::gReadPosition.track = Message::ReadPosition::kNoTrack;
        std::string id = stream.Read(4);
        if (id == "MTrk" || id == "XFIH" || id == "XFKM") {
            auto track = std::make_shared<ChunkMTrk>();
            track->Type = id;
            if (id == "XFIH") {
                track->TrackNumber = -1;
                gXFIH = track;
            } else if (id == "XFKM") {
                track->TrackNumber = -2;
                gXFKM = track;
            } else {
                track->TrackNumber = static_cast<int32_t>(gMTrk.size());
                gMTrk.push_back(track);
            }
            chunks.push_back(track);
            const bool pass = streamed_ && id == "MTrk";
            const Arena::Mark mark = gArena.Top();
            if (pass) track->Events = std::move(spare);
            if (!track->ReadSMF(stream)) return false;
            if (pass) {
                StreamTracks->Track(*track);
                spare = std::move(track->Events);
                spare.clear();
                track->Events = EventList();
                // The first track's time signatures go with its events; later tracks read
                // without them, as they do without any.
                gBeatMap.clear();
                gBeat = nullptr;
                gArena.RewindTo(mark);
            }
        } else {
            Message::DialogCautionShow("不明なチャンクが見つかりました。",
                                       "このチャンクをスキップします。");
            Message::MsgBox(ChunkIdText(id));
            int64_t length = static_cast<uint32_t>(stream.ReadInt32());
            // A length beyond the file (or read from a negative field) ends the file here.
            stream.Skip(length);
        }
        Platform::Yield();
        if (stream.AtEnd()) {
            TrackCountAgrees();
            if (streamed_)
                std::erase_if(chunks, [](const TrackPtr& c) { return c->Type == "MTrk"; });
            gEvents.MergeLater(std::move(chunks));
            return true;
        }
    }
}
