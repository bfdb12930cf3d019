/*
 * Reads and writes each kind of event's payload as SMF bytes and builds its SLG text. A track
 * reader handles delta time and status, then calls an event's ReadSMF to take the data bytes; the
 * writers put the delta from the previous event's time, the status and the data. Reading also
 * keeps song state. Note-ons wait in song.gNoteOn until a note-off or zero-velocity note-on gives
 * them a duration. Time signatures of track 0 are linked, in read order, into song.gBeatMap, and
 * MakeTimeReal later reads that map to turn measure, beat and tick text back into ticks.
 */
#include "model/Events.h"

#include <array>

#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"

// ---------------------------------------------------------------- EventType

std::string EventType::MakeSLGString(const Song& song, const SlgSettings& settings) const {
    // The line is built by AppendSLG from this event's time string and an empty second field.
    std::string out;
    AppendSLG(out, {TimeString(song), {}}, settings);
    return out;
}

std::string EventType::TimeString(const Song& song) const {
    std::string text;
    MusicalTime::NumberingFrame(song, *this, &text);
    return text;
}

std::string EventType::MakeTimeString(const Song& song) const {
    return TimeString(song);
}

bool EventType::IsNoteOff() const {
    // A note-on of velocity 0 counts as a note-off; the cast relies on events of status 0x90 being
    // EventNote.
    return Type1 == 0x80 || (Type1 == 0x90 && static_cast<const EventNote*>(this)->Velocity == 0);
}

void EventType::MakeTimeReal(std::string_view timeString, Song& song) {
    BeatFrame frame;
    double m, b, t;
    MusicalTime::ParseTimeString(timeString, m, b, t);
    // Track 0, and any track while no signature map exists, uses the current signature (or the
    // default 4/4 frame); other tracks look the frame up by measure number.
    if (TrackNumber == 0 || song.gBeatMap.empty()) {
        frame = song.gBeat ? song.gBeat->Frame() : MusicalTime::DefaultFrame(song.gTimeBase);
    } else {
        frame = MusicalTime::SongEntryForMeasure(song, m);
    }
    Time = MusicalTime::PartsToTick(frame, m, b, t);
    // The frame used is kept in song.ReadFrame for the caller.
    song.ReadFrame = frame;
}

void EventType::SetProperty(int32_t track, int32_t channel, int32_t time, int32_t serial) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    Time = time;
}

void EventType::SetProperty(int32_t track, int32_t channel, std::string_view timeString,
                            int32_t serial, Song& song) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    MakeTimeReal(timeString, song);
}

// The time string is ignored here; Time is taken as given.
void EventType::SetProperty(int32_t track, int32_t channel, int32_t time,
                            std::string_view /*timeString*/, int32_t serial) {
    TrackNumber = track;
    Channel = ChannelValue(channel);
    SortOrder = serial;
    Time = time;
}

ChunkMTrk* EventType::OwnChunk(const Song& song) const {
    // A track number from 0 up indexes gMTrk, giving null past its end; -1 is the XFIH chunk and
    // -2 the XFKM chunk, and any other negative number gives null.
    if (TrackNumber >= 0)
        return static_cast<size_t>(TrackNumber) < song.gMTrk.size() ? song.gMTrk[TrackNumber].get()
                                                                    : nullptr;
    if (TrackNumber == -1) return song.gXFIH.get();
    if (TrackNumber == -2) return song.gXFKM.get();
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
    // An empty string is returned, so the event gets no data.
    if (length < 0) {
        stream.Skip(static_cast<int64_t>(stream.Length()));
        return {};
    }
    return stream.Read(length);
}

static void WriteDelta(ByteWriter& stream, int32_t time, int32_t previousTime, const Song& song) {
    // The difference is taken in 64 bits and then narrowed, so times far apart do not overflow in
    // the subtraction itself.
    Utility::SaveVariableLength(stream, static_cast<int32_t>(int64_t(time) - int64_t(previousTime)),
                                song);
}

// ---------------------------------------------------------------- channel messages

void EventMidi::WriteStatus(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteDelta(stream, Time, previousTime, song);
    // Whatever the event holds, the status names a channel 0-15 of its own kind.
    stream.WriteUInt8(static_cast<uint8_t>(Type1 | (Channel & 0x0F)));
}

// A data byte of a channel message is below 128 in every other MIDI program (a byte from 128 up
// starts the next message there), so whatever an event holds is written as the nearest that is.
static void WriteDataByte(ByteWriter& stream, int32_t value) {
    // Values are clamped rather than masked, for example 200 becomes 127 and -5 becomes 0.
    stream.WriteUInt8(static_cast<uint8_t>(value < 0 ? 0 : value > 127 ? 127 : value));
}

// A data byte of a channel message as read: one of 128 or more is damage that other programs
// read as the start of the next message; it is read as 127, with a caution that says where.
static uint8_t ReadDataByte(ByteReader& stream, Song& song) {
    const size_t at = stream.Position();
    const uint8_t value = stream.ReadUInt8();
    if (value < 0x80) return value;
    // The read position is moved to the bad byte only while the caution is made, so it names that
    // byte, and is then set back to the event's start.
    const int64_t eventStart = song.gReadPosition.offset;
    song.gReadPosition.offset = static_cast<int64_t>(at);
    std::string hex;
    Hex::AppendHexByte(hex, value);
    song.Caution(Tr("チャンネルメッセージに128以上のデータバイト（%1）があります。", hex),
                 Tr("127として読み込みます。他のプログラムでは、ここからトラックが"
                    "正しく読めない場合があります。"));
    song.gReadPosition.offset = eventStart;
    // For example a byte 0x85 is stored as 0x7F and the read goes on with the next byte.
    return 0x7F;
}

void EventNote::ReadSMF(ByteReader& stream, Song& song) {
    Note = ReadDataByte(stream, song);
    Velocity = ReadDataByte(stream, song);
}

void EventNote::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, Note);
    WriteDataByte(stream, Velocity);
}

// A note-off gives the oldest open note of its pitch and channel its length.
static void EndOpenNote(const EventNote& off, Song& song) {
    // With no open note of that channel and pitch, the note-off changes nothing.
    EventNoteOn* on = song.gNoteOn.TakeOldest(off.Channel, off.Note);
    if (!on) return;
    // The duration is the tick difference from the note-on, taken in 64 bits before narrowing.
    on->Duration = static_cast<int32_t>(int64_t(off.Time) - int64_t(on->Time));
    on->HasDuration = true;
}

std::string EventNoteOn::DurationString(const Song& song) const {
    // A note-on that was never closed has no duration text.
    if (!HasDuration) return {};
    return MusicalTime::DurationText(Duration, DurationBeatReso(song));
}

int32_t EventNoteOn::DurationBeatReso(const Song& song) const {
    return MusicalTime::NumberingFrame(song, *this).BeatReso;
}

EventNoteOn::EventNoteOn() {
    Type1 = 0x90;
}

void EventNoteOn::ReadSMF(ByteReader& stream, Song& song) {
    EventNote::ReadSMF(stream, song);
    // A zero-velocity note-on closes a note like a note-off; any other note-on waits, keyed by
    // channel and pitch, for the event that ends it.
    if (Velocity == 0)
        EndOpenNote(*this, song);
    else
        song.gNoteOn.Append(this, Channel, Note);
}

EventNoteOff::EventNoteOff() {
    Type1 = 0x80;
}

void EventNoteOff::ReadSMF(ByteReader& stream, Song& song) {
    EventNote::ReadSMF(stream, song);
    EndOpenNote(*this, song);
}

EventPoly::EventPoly() {
    Type1 = 0xA0;
}
void EventPoly::ReadSMF(ByteReader& stream, Song& song) {
    Note = ReadDataByte(stream, song);
    Pressure = ReadDataByte(stream, song);
}
void EventPoly::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, Note);
    WriteDataByte(stream, Pressure);
}

EventCont::EventCont() {
    Type1 = 0xB0;
}
void EventCont::ReadSMF(ByteReader& stream, Song& song) {
    ControlNo = ReadDataByte(stream, song);
    Data = ReadDataByte(stream, song);
}
void EventCont::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, ControlNo);
    WriteDataByte(stream, Data);
}

EventProg::EventProg() {
    Type1 = 0xC0;
}
void EventProg::ReadSMF(ByteReader& stream, Song& song) {
    ProgNo = ReadDataByte(stream, song);
}
void EventProg::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, ProgNo);
}

EventMono::EventMono() {
    Type1 = 0xD0;
}
void EventMono::ReadSMF(ByteReader& stream, Song& song) {
    Pressure = ReadDataByte(stream, song);
}
void EventMono::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, Pressure);
}

EventPitch::EventPitch() {
    Type1 = 0xE0;
}
void EventPitch::ReadSMF(ByteReader& stream, Song& song) {
    LSB = ReadDataByte(stream, song);
    MSB = ReadDataByte(stream, song);
}
void EventPitch::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteStatus(stream, previousTime, song);
    WriteDataByte(stream, LSB);
    WriteDataByte(stream, MSB);
}

// ---------------------------------------------------------------- meta events

EventMeta::EventMeta() {
    Type1 = 0xFF;
}

void EventMeta::ReadSMF(ByteReader& stream, Song& /*song*/) {
    SetData(ReadLengthAndData(stream));
}

void EventMeta::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteDelta(stream, Time, previousTime, song);
    stream.WriteUInt8(Type1);
    stream.WriteUInt8(Type2);
    // The length written is the number of bytes that follow, so the file stays well framed.
    Utility::SaveVariableLength(stream, static_cast<int32_t>(Data.size()), song);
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
void EventMetaSeqName::ReadSMF(ByteReader& stream, Song& song) {
    EventMeta::ReadSMF(stream, song);
    SetTrackName(song);
}
void EventMetaSeqName::SetTrackName(Song& song) {
    ChunkMTrk* chunk = OwnChunk(song);
    // Only the first name met in a chunk is kept; later names in the same track stay plain events.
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
void EventMetaChPrefix::ReadSMF(ByteReader& stream, Song& song) {
    EventMeta::ReadSMF(stream, song);
    // The channel comes from Byte(1) of the data and is also stored on the event's own chunk, when
    // it has one.
    Channel = Byte(1);
    if (ChunkMTrk* chunk = OwnChunk(song)) chunk->Channel = Channel;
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

EventMetaBeat::EventMetaBeat(bool /*flag*/, int32_t timeBase) {
    // The default 4/4 entry: it stands for the map before its first entry and is never in it.
    Type1 = 0;
    // With a time base of 480, MeasureReso is 1920 and BeatReso 480.
    Time = 0;
    Measure = 1;
    MeasureReso = Utility::ToInt32(4.0 * timeBase);
    BeatReso = timeBase;
    NextTime = 0;
    NextMeasure = 0;
}

void EventMetaBeat::ReadSMF(ByteReader& stream, Song& song) {
    EventMeta::ReadSMF(stream, song);
    // Only the first track's signatures build the map; elsewhere they are plain events.
    if (TrackNumber == 0) SetBeat(song);
}

void EventMetaBeat::SetBeat(Song& song) {
    // The new entry is derived from the last entry of the map, or from none for the first, at this
    // event's time with its Byte(1) and Byte(2).
    const BeatFrame previous = song.gBeatMap.empty() ? BeatFrame() : song.gBeatMap.back()->Frame();
    const BeatFrame entry = MusicalTime::NextEntry(
        song.gTimeBase, song.gBeatMap.empty() ? nullptr : &previous, Time, Byte(1), Byte(2));
    Measure = entry.Measure;
    BeatReso = entry.BeatReso;
    MeasureReso = entry.MeasureReso;
    // The previous entry is linked forward to this one, so it knows where its stretch ends; the
    // new entry stays open-ended (NextTime 0) until another signature follows.
    if (!song.gBeatMap.empty()) {
        EventMetaBeat& prev = *song.gBeatMap.back();
        prev.NextTime = Time;
        prev.NextMeasure = Measure;
    }
    NextTime = 0;
    NextMeasure = 0;
    // The map grows in read order, and this entry becomes the current signature, with gBeatNumber
    // its index in the map.
    song.gBeatMap.push_back(this);
    song.AddFrame(Frame());
    song.gBeatNumber = static_cast<int32_t>(song.gBeatMap.size()) - 1;
    song.gBeat = this;
}

EventMetaKey::EventMetaKey() {
    Type2 = 0x59;
}

EventMetaSeqSpec::EventMetaSeqSpec() {
    Type2 = 0x7F;
}
EventMetaUnknown::EventMetaUnknown(uint8_t type) {
    Type2 = type;
}

namespace {

// "@META " and each type in decimal, made by the compiler.
struct MetaKeywords {
    char text[256][10];  // "@META 255" and its length last
};

// Each row holds "@META " then the type in one to three digits, with the text's length in its last
// byte, for example type 5 gives "@META 5" of length 7 and type 255 gives "@META 255" of length 9.
constexpr MetaKeywords kMetaKeywords = [] {
    MetaKeywords k{};
    for (int type = 0; type < 256; ++type) {
        char* p = k.text[type];
        int n = 0;
        for (const char* c = "@META "; *c; ++c)
            p[n++] = *c;
        if (type >= 100) p[n++] = static_cast<char>('0' + type / 100);
        if (type >= 10) p[n++] = static_cast<char>('0' + type / 10 % 10);
        p[n++] = static_cast<char>('0' + type % 10);
        p[9] = static_cast<char>(n);
    }
    return k;
}();

}  // namespace

std::string_view EventMetaUnknown::KeyWord() const {
    // The view's length is read from the row, so no terminating zero is needed.
    const char* p = kMetaKeywords.text[Type2];
    return std::string_view(p, static_cast<size_t>(p[9]));
}

// ---------------------------------------------------------------- system exclusive

void EventSysEx::ReadSMF(ByteReader& stream, Song& /*song*/) {
    Data = ReadLengthAndData(stream);
    // Length follows the data actually read, so a bad length field gives 0.
    Length = static_cast<int32_t>(Data.size());
}

void EventSysEx::WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const {
    WriteDelta(stream, Time, previousTime, song);
    stream.WriteUInt8(Type1);
    // The length written comes from the data's size, not from the Length field, so the output
    // stays framed even if the two differ.
    Utility::SaveVariableLength(stream, static_cast<int32_t>(Data.size()), song);
    stream.Write(Data);
}

EventF0::EventF0() {
    Type1 = 0xF0;
}
EventF7::EventF7() {
    Type1 = 0xF7;
}
