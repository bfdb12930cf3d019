// The event class tree and the two chunk classes. Every event reads and writes itself in both
// formats (SMF bytes, SLG line); events are shared between the song and the working lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/SortKey.h"

class ByteReader;
class ByteWriter;
class EventType;
class EventNoteOn;
class EventMetaBeat;
class ChunkMTrk;

using EventPtr = std::shared_ptr<EventType>;
using TrackPtr = std::shared_ptr<ChunkMTrk>;

// The time texts an SLG line is written with: the event's own, or those of the place the line
// is read back from (see SlgTimeContext).
struct LineTimes {
    std::string_view time;
    std::string_view duration;
};

// The beat-map values an event was numbered with; kept by notes for their duration text.
struct BeatFrame {
    int32_t Time = 0;
    int32_t Measure = 1;
    int32_t MeasureReso = 0;
    int32_t BeatReso = 0;
};

class EventType : public std::enable_shared_from_this<EventType> {
public:
    int32_t TrackNumber = 0;
    int32_t Channel = -1;
    std::string TimeString;
    uint8_t Type1 = 0;
    int32_t Time = 0;
    uint8_t Type2 = 0;
    std::string KeyWord;
    int32_t SortOrder = 0;

    // Name tables for system-exclusive comments, filled once at start-up.
    static std::unordered_map<int32_t, std::string> MakerID;
    static std::unordered_map<std::string, std::string> NonRealTime;
    static std::unordered_map<std::string, std::string> RealTime;
    static void InitializeMakerID();
    static void InitializeSysEx();

    EventType() = default;
    virtual ~EventType() = default;
    EventType(const EventType&) = delete;
    EventType& operator=(const EventType&) = delete;

    // The SLG line (possibly several lines joined by "\n"), empty when the event has none.
    virtual std::string MakeSLGString() const;
    // The line with given time texts, appended to out (the writer's hot path).
    virtual void AppendSLG(std::string& /*out*/, const LineTimes& /*times*/) const {}
    // Reads the event's bytes after its status (and meta type) from an SMF track.
    virtual void ReadSMF(ByteReader& /*stream*/) {}
    // The whole event with its delta time from previousTime.
    virtual void WriteSMF(ByteWriter& /*stream*/, int32_t /*previousTime*/) const {}
    // TimeString from Time through the beat map.
    virtual void MakeTimeString();
    // Track, channel, tick time and serial number; converts the time to text.
    virtual void SetProperty(int32_t track, int32_t channel, int32_t time, int32_t serial);
    // The kind and text of an XF style message; false when the event is none.
    virtual bool XFExportSM(int32_t& /*kind*/, std::string& /*text*/) const { return false; }
    // Makes a text event carry a text made from XF data.
    virtual void XFSetText(const std::string& /*text*/) {}
    // Whether the event is the XF version ID (a sequencer-specific event).
    virtual bool XFFindVersionID() const { return false; }
    // The text of an XF karaoke lyric; false when the event is none.
    virtual bool XFExportLyric(std::string& /*text*/) const { return false; }
    // Values from the fields of an SLG line.
    virtual void ReadSLG(std::vector<std::string>& /*fields*/) {}
    // The hexadecimal lines of data (length bytes) as the SLG writes them.
    virtual std::string MakeSLGStringSysEx(int32_t length, const std::string& data) const;
    // data after one more hexadecimal line of the fields (as ReadRawLine reads it).
    virtual std::string ReadSLG2(const std::vector<std::string>& fields,
                                 const std::string& data) const;
    // The bytes of a hexadecimal line read into data: a "$" continuation line appends to it,
    // a keyword line replaces it.
    static void ReadRawLine(const std::vector<std::string>& fields, std::string& data);
    // A keyword line "@META n ..." or a "$" continuation line.
    static bool IsRawLine(const std::vector<std::string>& fields);
    // Time from TimeString through the beat map.
    virtual void MakeTimeReal();
    // The key that puts the event in song order.
    virtual SortKey MakeSortOrder() const;
    // The event browser's row; the SLG line unless a class says otherwise.
    virtual std::string MakeBrowserString() const { return MakeSLGString(); }
    // The browser's one-line form of hexadecimal data.
    virtual std::string MakeBrowserStringSysEx(int32_t length, const std::string& data) const;
    // Track, channel, time text and serial number; converts the text to ticks.
    virtual void SetProperty(int32_t track, int32_t channel, const std::string& timeString,
                             int32_t serial);
    // Track, channel, both times and serial number; converts nothing.
    virtual void SetProperty(int32_t track, int32_t channel, int32_t time,
                             const std::string& timeString, int32_t serial);

    // The hexadecimal raw-data form of this event's bytes under keyword, appended to out.
    // oneLine: the browser form (no "$" continuation lines).
    void AppendSysExText(std::string& out, std::string_view time, std::string_view keyword,
                         const std::string& data, bool oneLine) const;

    // The chunk an event belongs to, by its track number (none when it does not exist).
    ChunkMTrk* OwnChunk() const;

protected:
    // Told which beat-map entry numbered the event (notes keep its beat length).
    virtual void Numbered(const BeatFrame& /*frame*/) {}
    // Start of every line: the time, the separator.
    static void AppendTimeField(std::string& out, std::string_view time);
};

// ---------------------------------------------------------------- channel messages

class EventMidi : public EventType {
protected:
    void WriteStatus(ByteWriter& stream, int32_t previousTime) const;
    static void AppendChannelKeyword(std::string& out, int32_t channel, std::string_view keyword);
};

class EventNote : public EventMidi {
public:
    uint8_t Note = 0;
    uint8_t Velocity = 0;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
};

class EventNoteOn : public EventNote {
public:
    int32_t Duration = 0;
    std::string DurationString;
    // Beat length of the entry that numbered the note-on; its duration is counted in it.
    int32_t DurationBeatReso = 0;

    EventNoteOn();
    // Makes and stores the note-off that an SLG note line implies.
    void MakeNoteOff();
    std::string MakeSLGString() const override;
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void ReadSLG(std::vector<std::string>& fields) override;
    std::string MakeBrowserString() const override;

protected:
    void Numbered(const BeatFrame& frame) override { DurationBeatReso = frame.BeatReso; }
};

class EventNoteOff : public EventNote {
public:
    EventNoteOff();
    std::string MakeSLGString() const override { return {}; }
    void ReadSMF(ByteReader& stream) override;
    std::string MakeBrowserString() const override { return {}; }
};

class EventPoly : public EventMidi {
public:
    int32_t Note = 0;
    int32_t Pressure = 0;
    EventPoly();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventCont : public EventMidi {
public:
    int32_t ControlNo = 0;
    int32_t Data = 0;
    static std::vector<std::string> ControlFunction;
    static void InitialiseControlFunction();
    // The suffix naming the parameter that controller 100 selects, empty for other values.
    static std::string_view RPNSuffix(int32_t value);

    EventCont();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;

private:
    std::string WriteSLGComment() const;
};

class EventProg : public EventMidi {
public:
    int32_t ProgNo = 0;
    static std::vector<std::string> InstrumentName;
    static void InitializeInstrumentName();

    EventProg();
    virtual std::string WriteSLGComment() const;
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMono : public EventMidi {
public:
    int32_t Pressure = 0;
    EventMono();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventPitch : public EventMidi {
public:
    uint8_t LSB = 0;
    uint8_t MSB = 0;
    EventPitch();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

// ---------------------------------------------------------------- meta events

class EventMeta : public EventType {
public:
    int32_t Length = 0;
    std::string Data;
    EventMeta();
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void XFSetText(const std::string& text) override;

    // Byte n of Data counted from 1, 0 when Data is shorter.
    uint8_t Byte(size_t n) const {
        return n >= 1 && n <= Data.size() ? static_cast<uint8_t>(Data[n - 1]) : 0;
    }
    void SetData(std::string bytes) {
        Data = std::move(bytes);
        Length = static_cast<int32_t>(Data.size());
    }
};

class EventText : public EventMeta {
public:
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
    std::string MakeBrowserString() const override;
    // A text that holds a tab, a line end or a double quote cannot stand between quotes.
    bool NeedsRawLine() const;

private:
    void AppendTextComment(std::string& out) const;
};

class EventMetaText : public EventText {
public:
    EventMetaText();
};
class EventMetaCopyright : public EventText {
public:
    EventMetaCopyright();
};
class EventMetaSeqName : public EventText {
public:
    EventMetaSeqName();
    explicit EventMetaSeqName(const std::string& name);
    void ReadSMF(ByteReader& stream) override;
    void ReadSLG(std::vector<std::string>& fields) override;
    // Names the event's chunk when it has no name yet.
    void SetTrackName();
};
class EventMetaInstrument : public EventText {
public:
    EventMetaInstrument();
};
class EventMetaLyric : public EventText {
public:
    EventMetaLyric();
    bool XFExportLyric(std::string& text) const override;
};
class EventMetaMarker : public EventText {
public:
    EventMetaMarker();
};
class EventMetaCue : public EventText {
public:
    EventMetaCue();
};

class EventMetaSeqNo : public EventMeta {
public:
    EventMetaSeqNo();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaChPrefix : public EventMeta {
public:
    EventMetaChPrefix();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaMidiPort : public EventMeta {
public:
    EventMetaMidiPort();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaEnd : public EventMeta {
public:
    EventMetaEnd();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
};

class EventMetaTempo : public EventMeta {
public:
    EventMetaTempo();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaSMPTE : public EventMeta {
public:
    EventMetaSMPTE();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaBeat : public EventMeta {
public:
    int32_t Measure = 0;
    int32_t MeasureReso = 0;
    int32_t BeatReso = 0;
    int32_t NextTime = 0;
    int32_t NextMeasure = 0;

    EventMetaBeat();
    // The default 4/4 entry of the beat map (the flag is ignored).
    explicit EventMetaBeat(bool flag);
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void ReadSLG(std::vector<std::string>& fields) override;
    // Makes the event an entry of the beat map.
    void SetBeat();
    BeatFrame Frame() const { return {Time, Measure, MeasureReso, BeatReso}; }
};

class EventMetaKey : public EventMeta {
public:
    EventMetaKey();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
};

class EventMetaSeqSpec : public EventMeta {
public:
    EventMetaSeqSpec();
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    bool XFExportSM(int32_t& kind, std::string& text) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
    std::string MakeBrowserString() const override;
};

class EventMetaUnknown : public EventMeta {
public:
    EventMetaUnknown() = default;
    explicit EventMetaUnknown(uint8_t type);
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
    std::string MakeBrowserString() const override;
};

// ---------------------------------------------------------------- system exclusive

class EventSysEx : public EventType {
public:
    std::string Data;
    int32_t Length = 0;
    void AppendSLG(std::string& out, const LineTimes& times) const override;
    void ReadSMF(ByteReader& stream) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime) const override;
    void ReadSLG(std::vector<std::string>& fields) override;
    std::string MakeBrowserString() const override;
};

class EventF0 : public EventSysEx {
public:
    EventF0();
};
class EventF7 : public EventSysEx {
public:
    EventF7();
};

// ---------------------------------------------------------------- chunks

class ChunkMThd {
public:
    int32_t Format = 0;
    int32_t NumOfTracks = 0;
    int32_t SMPTE = 0;
    int32_t Length = 0;
    bool IsSMFFile = false;
    std::string UnknownData;

    ChunkMThd() = default;
    ChunkMThd(uint32_t length, uint16_t format, uint16_t tracks, uint16_t division)
        : Format(format),
          NumOfTracks(tracks),
          SMPTE(division),
          Length(static_cast<int32_t>(length)) {}

    bool ReadSMF(ByteReader& stream);
    // The header section of an SLG document, from the line after "@MThd" to its "@END".
    bool ReadSLG(ByteReader& stream);
    void WriteSMF(ByteWriter& stream) const;
    void WriteSLG(std::string& out) const;
};

class ChunkMTrk {
public:
    std::vector<EventPtr> Events;
    int32_t TrackNumber = 0;
    int32_t Channel = -1;
    std::string Type = "MTrk";
    std::string SeqName;

    ChunkMTrk() = default;
    explicit ChunkMTrk(std::string name) : SeqName(std::move(name)) {}

    bool ReadSMF(ByteReader& stream);
    // One track section of an SLG document, from the line after its section line to its "@END".
    bool ReadSLG(ByteReader& stream);
    // Stores the section's end of track at the time text given.
    void ReadSLGEndOfTrack(const EventPtr& event, const std::string& timeString, int32_t serial);
    void WriteSMF(ByteWriter& stream) const;
};

// A new event of the class for a meta type, and for a channel-message status.
EventPtr MakeMetaEvent(uint8_t type);
EventPtr MakeChannelEvent(uint8_t status);
