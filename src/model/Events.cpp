#include "model/Events.h"

#include <array>

#include "model/MusicalTime.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"
#include "xf/MakerYamaha.h"

using namespace MyGlobal;

// ---------------------------------------------------------------- EventType

std::string EventType::MakeSLGString() const {
    std::string out;
    AppendSLG(out, {TimeString(), {}});
    return out;
}

std::string EventType::TimeString() const {
    std::string text;
    MusicalTime::NumberingFrame(*this, &text);
    return text;
}

std::string EventType::MakeTimeString() const {
    return TimeString();
}

void EventType::MakeTimeReal(std::string_view timeString) {
    BeatFrame frame;
    double m, b, t;
    MusicalTime::ParseTimeString(timeString, m, b, t);
    if (TrackNumber == 0 || gBeatMap.empty()) {
        frame = gBeat ? gBeat->Frame() : MusicalTime::DefaultFrame();
    } else {
        frame = MusicalTime::SongEntryForMeasure(m);
    }
    Time = MusicalTime::PartsToTick(frame, m, b, t);
    MusicalTime::SetReadFrame(frame);
}

void EventType::SetProperty(int32_t track, int32_t channel, int32_t time, int32_t serial) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    Time = time;
}

void EventType::SetProperty(int32_t track, int32_t channel, std::string_view timeString,
                            int32_t serial) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    MakeTimeReal(timeString);
}

void EventType::SetProperty(int32_t track, int32_t channel, int32_t time,
                            std::string_view /*timeString*/, int32_t serial) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    Time = time;
}

ChunkMTrk* EventType::OwnChunk() const {
    if (TrackNumber >= 0)
        return static_cast<size_t>(TrackNumber) < gMTrk.size() ? gMTrk[TrackNumber].get() : nullptr;
    if (TrackNumber == -1) return gXFIH.get();
    if (TrackNumber == -2) return gXFKM.get();
    return nullptr;
}

void EventType::AppendTimeField(std::string& out, std::string_view time) {
    out.append(time);
    out.append(gSeparator);
}

// Length-prefixed bytes shared by meta and system-exclusive events. A length that cannot be a
// real one (from an overlong quantity) takes the rest of the data, so that the track reader
// meets the end of the file and stops there.
static std::string ReadLengthAndData(ByteReader& stream) {
    int32_t length = Utility::ReadVariableLength(stream);
    if (length < 0) {
        stream.Skip(static_cast<int64_t>(stream.Length()));
        return {};
    }
    return stream.Read(length);
}

static void WriteDelta(ByteWriter& stream, int32_t time, int32_t previousTime) {
    Utility::SaveVariableLength(stream,
                                static_cast<int32_t>(int64_t(time) - int64_t(previousTime)));
}

// ---------------------------------------------------------------- channel messages

void EventMidi::WriteStatus(ByteWriter& stream, int32_t previousTime) const {
    WriteDelta(stream, Time, previousTime);
    // Whatever the event holds, the status names a channel 0-15 of its own kind.
    stream.WriteUInt8(static_cast<uint8_t>(Type1 | (Channel & 0x0F)));
}

// A data byte of a channel message is below 128 in every other MIDI program (a byte from 128 up
// starts the next message there), so whatever an event holds is written as the nearest that is.
static void WriteDataByte(ByteWriter& stream, int32_t value) {
    stream.WriteUInt8(static_cast<uint8_t>(value < 0 ? 0 : value > 127 ? 127 : value));
}

// A data byte of a channel message as read: one of 128 or more is damage that other programs
// read as the start of the next message; it is read as 127, with a caution that says where.
static uint8_t ReadDataByte(ByteReader& stream) {
    const size_t at = stream.Position();
    const uint8_t value = stream.ReadUInt8();
    if (value < 0x80) return value;
    const int64_t eventStart = Message::gReadPosition.offset;
    Message::gReadPosition.offset = static_cast<int64_t>(at);
    std::string hex;
    Hex::AppendHexByte(hex, value);
    Message::DialogCautionShow(
        "チャンネルメッセージに128以上のデータバイト（" + hex + "）があります。",
        "127として読み込みます。他のプログラムでは、ここからトラックが"
        "正しく読めない場合があります。");
    Message::gReadPosition.offset = eventStart;
    return 0x7F;
}

void EventNote::ReadSMF(ByteReader& stream) {
    Note = ReadDataByte(stream);
    Velocity = ReadDataByte(stream);
}

void EventNote::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, Note);
    WriteDataByte(stream, Velocity);
}

// A note-off gives the oldest open note of its pitch and channel its length.
static void EndOpenNote(const EventNote& off) {
    EventNoteOn* on = gNoteOn.TakeOldest(off.Channel, off.Note);
    if (!on) return;
    on->Duration = static_cast<int32_t>(int64_t(off.Time) - int64_t(on->Time));
    on->HasDuration = true;
}

std::string EventNoteOn::DurationString() const {
    if (!HasDuration) return {};
    return MusicalTime::DurationText(Duration, DurationBeatReso());
}

int32_t EventNoteOn::DurationBeatReso() const {
    return MusicalTime::NumberingFrame(*this).BeatReso;
}

EventNoteOn::EventNoteOn() {
    Type1 = 0x90;
}

void EventNoteOn::ReadSMF(ByteReader& stream) {
    EventNote::ReadSMF(stream);
    if (Velocity == 0)
        EndOpenNote(*this);
    else
        gNoteOn.Append(this, Channel, Note);
}

EventNoteOff::EventNoteOff() {
    Type1 = 0x80;
}

void EventNoteOff::ReadSMF(ByteReader& stream) {
    EventNote::ReadSMF(stream);
    EndOpenNote(*this);
}

EventPoly::EventPoly() {
    Type1 = 0xA0;
}
void EventPoly::ReadSMF(ByteReader& stream) {
    Note = ReadDataByte(stream);
    Pressure = ReadDataByte(stream);
}
void EventPoly::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, Note);
    WriteDataByte(stream, Pressure);
}

EventCont::EventCont() {
    Type1 = 0xB0;
}
void EventCont::ReadSMF(ByteReader& stream) {
    ControlNo = ReadDataByte(stream);
    Data = ReadDataByte(stream);
}
void EventCont::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, ControlNo);
    WriteDataByte(stream, Data);
}

EventProg::EventProg() {
    Type1 = 0xC0;
}
void EventProg::ReadSMF(ByteReader& stream) {
    ProgNo = ReadDataByte(stream);
}
void EventProg::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, ProgNo);
}

EventMono::EventMono() {
    Type1 = 0xD0;
}
void EventMono::ReadSMF(ByteReader& stream) {
    Pressure = ReadDataByte(stream);
}
void EventMono::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, Pressure);
}

EventPitch::EventPitch() {
    Type1 = 0xE0;
}
void EventPitch::ReadSMF(ByteReader& stream) {
    LSB = ReadDataByte(stream);
    MSB = ReadDataByte(stream);
}
void EventPitch::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteStatus(stream, previousTime);
    WriteDataByte(stream, LSB);
    WriteDataByte(stream, MSB);
}

// ---------------------------------------------------------------- meta events

EventMeta::EventMeta() {
    Type1 = 0xFF;
}

void EventMeta::ReadSMF(ByteReader& stream) {
    SetData(ReadLengthAndData(stream));
}

void EventMeta::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteDelta(stream, Time, previousTime);
    stream.WriteUInt8(Type1);
    stream.WriteUInt8(Type2);
    // The length written is the number of bytes that follow, so the file stays well framed.
    Utility::SaveVariableLength(stream, static_cast<int32_t>(Data.size()));
    stream.Write(Data);
}

void EventMeta::XFSetText(const std::string& text) {
    SetData(text);
}

EventMetaText::EventMetaText() {
    Type2 = 0x01;
}
EventMetaCopyright::EventMetaCopyright() {
    Type2 = 0x02;
}
EventMetaSeqName::EventMetaSeqName() {
    Type2 = 0x03;
}
EventMetaSeqName::EventMetaSeqName(const std::string& name) : EventMetaSeqName() {
    SetData(name);
}
void EventMetaSeqName::ReadSMF(ByteReader& stream) {
    EventMeta::ReadSMF(stream);
    SetTrackName();
}
void EventMetaSeqName::SetTrackName() {
    ChunkMTrk* chunk = OwnChunk();
    if (chunk && chunk->SeqName.empty()) chunk->SeqName = Data;
}
EventMetaInstrument::EventMetaInstrument() {
    Type2 = 0x04;
}
EventMetaLyric::EventMetaLyric() {
    Type2 = 0x05;
}
EventMetaMarker::EventMetaMarker() {
    Type2 = 0x06;
}
EventMetaCue::EventMetaCue() {
    Type2 = 0x07;
}

EventMetaSeqNo::EventMetaSeqNo() {
    Type2 = 0x00;
}

EventMetaChPrefix::EventMetaChPrefix() {
    Type2 = 0x20;
}
void EventMetaChPrefix::ReadSMF(ByteReader& stream) {
    EventMeta::ReadSMF(stream);
    Channel = Byte(1);
    if (ChunkMTrk* chunk = OwnChunk()) chunk->Channel = Channel;
}

EventMetaMidiPort::EventMetaMidiPort() {
    Type2 = 0x21;
}
EventMetaEnd::EventMetaEnd() {
    Type2 = 0x2F;
}
EventMetaTempo::EventMetaTempo() {
    Type2 = 0x51;
}
EventMetaSMPTE::EventMetaSMPTE() {
    Type2 = 0x54;
}

EventMetaBeat::EventMetaBeat() {
    Type2 = 0x58;
}

EventMetaBeat::EventMetaBeat(bool /*flag*/) {
    // The default 4/4 entry: it stands for the map before its first entry and is never in it.
    Type1 = 0;
    Time = 0;
    Measure = 1;
    MeasureReso = Utility::ToInt32(4.0 * gTimeBase);
    BeatReso = gTimeBase;
    NextTime = 0;
    NextMeasure = 0;
}

void EventMetaBeat::ReadSMF(ByteReader& stream) {
    EventMeta::ReadSMF(stream);
    // Only the first track's signatures build the map; elsewhere they are plain events.
    if (TrackNumber == 0) SetBeat();
}

void EventMetaBeat::SetBeat() {
    MusicalTime::Resolutions(Byte(1), Byte(2), BeatReso, MeasureReso);
    if (gBeatMap.empty()) {
        Measure = 1;
    } else {
        // The entry before this one is the one in effect up to here.
        EventMetaBeat& prev = *gBeatMap.back();
        int64_t q =
            prev.MeasureReso != 0 ? (int64_t(Time) - int64_t(prev.Time)) / prev.MeasureReso : 0;
        Measure = static_cast<int32_t>(prev.Measure + q);
        prev.NextTime = Time;
        prev.NextMeasure = Measure;
    }
    NextTime = 0;
    NextMeasure = 0;
    gBeatMap.push_back(this);
    gBeatNumber = static_cast<int32_t>(gBeatMap.size()) - 1;
    gBeat = this;
}

EventMetaKey::EventMetaKey() {
    Type2 = 0x59;
}

EventMetaSeqSpec::EventMetaSeqSpec() {
    Type2 = 0x7F;
}
void EventMetaSeqSpec::ReadSMF(ByteReader& stream) {
    EventMeta::ReadSMF(stream);
    Maker_YAMAHA::XFFindVersionID(Data);
}
bool EventMetaSeqSpec::XFExportSM(int32_t& kind, std::string& text) const {
    return Maker_YAMAHA::XFExportSM(kind, text, Data);
}

EventMetaUnknown::EventMetaUnknown(uint8_t type) {
    Type2 = type;
}

std::string_view EventMetaUnknown::KeyWord() const {
    // One text per type, made once, whichever thread comes first.
    static const std::array<std::string, 256> texts = [] {
        std::array<std::string, 256> t;
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = "@META " + Utility::IntText(static_cast<int64_t>(i));
        return t;
    }();
    return texts[Type2];
}

// ---------------------------------------------------------------- system exclusive

void EventSysEx::ReadSMF(ByteReader& stream) {
    Data = ReadLengthAndData(stream);
    Length = static_cast<int32_t>(Data.size());
}

void EventSysEx::WriteSMF(ByteWriter& stream, int32_t previousTime) const {
    WriteDelta(stream, Time, previousTime);
    stream.WriteUInt8(Type1);
    Utility::SaveVariableLength(stream, static_cast<int32_t>(Data.size()));
    stream.Write(Data);
}

EventF0::EventF0() {
    Type1 = 0xF0;
}
EventF7::EventF7() {
    Type1 = 0xF7;
}
