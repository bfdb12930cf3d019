// The event class tree and the two chunk classes. Every event reads and writes itself in both
// formats (SMF bytes, SLG line); events are shared between the song and the working lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "memory/Arena.h"
#include "model/SortKey.h"

class ByteReader;
class ByteWriter;
class Song;
struct SlgSettings;
class EventType;
class EventNoteOn;
class EventMetaBeat;
class ChunkMTrk;

// Events live in an arena (the song's, or a write's) and are shared by plain pointers between
// the track lists, the song's list and the working lists.
using EventPtr = EventType*;
using EventList = std::vector<EventPtr, BigAllocator<EventPtr>>;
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

class EventType {
public:
    // Laid out for size: a song holds millions of events. The time text, the keyword and a
    // note's duration text are derived when asked rather than stored.
    int32_t TrackNumber = 0;
    int32_t Time = 0;
    int32_t SortOrder = 0;
    // -1 (none), a channel 0-15, or a channel prefix value beyond them (kept within 16 bits,
    // which is all any step tells apart), so that a note fits in 32 bytes.
    int16_t Channel = -1;
    uint8_t Type1 = 0;
    uint8_t Type2 = 0;
    // A lyric placed in a single track by time alone sorts before everything else of its tick.
    bool TimeOnlyKey = false;

    // Names for system-exclusive comments: the maker of an ID byte, and the universal message
    // (non-real-time or real-time) of one or two sub-ID bytes; nullptr when there is none.
    static const std::string_view* MakerName(int32_t id);
    static const std::string_view* UniversalName(bool realTime, std::string_view bytes);

    // A channel as kept: values beyond 16 bits become the nearest that is kept.
    static int16_t ChannelValue(int32_t channel) {
        return static_cast<int16_t>(channel < INT16_MIN   ? INT16_MIN
                                    : channel > INT16_MAX ? INT16_MAX
                                                          : channel);
    }

    EventType() = default;
    virtual ~EventType() = default;
    EventType(const EventType&) = delete;
    EventType& operator=(const EventType&) = delete;

    // Events that hold byte strings must be destroyed; the others own nothing.
    static constexpr bool kOwnsMemory = false;
    // A new event of class T in the arena.
    template <class T, class... Args>
    static T* New(Arena& arena, Args&&... args) {
        return arena.New<T>(T::kOwnsMemory, std::forward<Args>(args)...);
    }

    // The field separator of SLG lines and browser rows.
    static constexpr std::string_view gSeparator = "\t";

    // The SLG keyword of the classes whose keyword is fixed, empty for the others.
    virtual std::string_view KeyWord() const { return {}; }
    // The time as text, "001|1|000", numbered as the song's reader numbers it.
    std::string TimeString(const Song& song) const;

    // The SLG line (possibly several lines joined by "\n"), empty when the event has none.
    virtual std::string MakeSLGString(const Song& song, const SlgSettings& settings) const;
    // The line with given time texts, appended to out (the writer's hot path).
    virtual void AppendSLG(std::string& /*out*/, const LineTimes& /*times*/,
                           const SlgSettings& /*settings*/) const {}
    // Reads the event's bytes after its status (after its type byte for meta events).
    virtual void ReadSMF(ByteReader& /*stream*/, Song& /*song*/) {}
    // Writes the whole event with its delta time from previousTime.
    virtual void WriteSMF(ByteWriter& /*stream*/, int32_t /*previousTime*/,
                          const Song& /*song*/) const {}
    // The time text from the tick time through the beat map.
    virtual std::string MakeTimeString(const Song& song) const;
    // Track, channel, tick time and serial number.
    virtual void SetProperty(int32_t track, int32_t channel, int32_t time, int32_t serial);
    // The kind and text of an XF style message (note names with middle C as centerC says);
    // false for anything else.
    virtual bool XFExportSM(int32_t& /*kind*/, std::string& /*text*/, int32_t /*centerC*/) const {
        return false;
    }
    // Replaces the event's bytes with a text.
    virtual void XFSetText(const std::string& /*text*/) {}
    // The sung text of a karaoke lyric; false when nothing is left of it.
    virtual bool XFExportLyric(std::string& /*text*/) const { return false; }
    // Values from the fields of an SLG line.
    virtual void ReadSLG(std::vector<std::string>& /*fields*/, Song& /*song*/) {}
    // The hexadecimal raw-data lines of a byte string.
    virtual std::string MakeSLGStringSysEx(int32_t length, const std::string& data,
                                           const Song& song, const SlgSettings& settings) const;
    // The bytes of a hexadecimal line added to data.
    virtual std::string ReadSLG2(const std::vector<std::string>& fields,
                                 const std::string& data) const;
    // The bytes of a hexadecimal line read into data: a "$" continuation line appends to it,
    // a keyword line replaces it.
    static void ReadRawLine(const std::vector<std::string>& fields, std::string& data);
    // A keyword line "@META n ..." or a "$" continuation line.
    static bool IsRawLine(const std::vector<std::string>& fields);
    // The tick time from a time text through the beat map.
    virtual void MakeTimeReal(std::string_view timeString, Song& song);
    // The sort key: time, track, serial number and channel + 1.
    virtual SortKey MakeSortOrder() const {
        return TimeOnlyKey ? SortKey::TimeOnly(Time)
                           : SortKey::Make(Time, TrackNumber, SortOrder, Channel);
    }
    // The event browser's row; the SLG line unless a class says otherwise.
    virtual std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const {
        return MakeSLGString(song, settings);
    }
    // The one-line hexadecimal form of a byte string for the browser.
    virtual std::string MakeBrowserStringSysEx(int32_t length, const std::string& data,
                                               const Song& song, const SlgSettings& settings) const;
    // Track, channel, time text and serial number; converts the text to ticks.
    virtual void SetProperty(int32_t track, int32_t channel, std::string_view timeString,
                             int32_t serial, Song& song);
    // Both times given; converts nothing (the text is derived from the tick time).
    virtual void SetProperty(int32_t track, int32_t channel, int32_t time,
                             std::string_view timeString, int32_t serial);

    // The hexadecimal raw-data form of this event's bytes under keyword, appended to out.
    // oneLine: the browser form (no "$" continuation lines).
    void AppendSysExText(std::string& out, std::string_view time, std::string_view keyword,
                         const std::string& data, bool oneLine, const SlgSettings& settings) const;

    // The chunk an event belongs to, by its track number (none when it does not exist).
    ChunkMTrk* OwnChunk(const Song& song) const;

    // An end of track, a note-off (a note-on of velocity 0 included): kinds the steps pick out.
    bool IsEndOfTrack() const { return Type1 == 0xFF && Type2 == 0x2F; }
    bool IsNoteOff() const;

protected:
    // Start of every line: the time, the separator.
    static void AppendTimeField(std::string& out, std::string_view time);
};

// Events in sort-key order: the key of each derived from the event itself.
inline bool KeyLess(const EventType* a, const EventType* b) {
    if (a->Time != b->Time) return uint32_t(a->Time) < uint32_t(b->Time);
    if (a->TimeOnlyKey != b->TimeOnlyKey) return a->TimeOnlyKey;
    if (a->TimeOnlyKey) return false;
    if (a->TrackNumber != b->TrackNumber)
        return uint32_t(a->TrackNumber) < uint32_t(b->TrackNumber);
    if (a->SortOrder != b->SortOrder) return uint32_t(a->SortOrder) < uint32_t(b->SortOrder);
    return uint32_t(a->Channel) + 1u < uint32_t(b->Channel) + 1u;
}

// The sort keys of a list of events, read from the events themselves.
class KeyList {
public:
    explicit KeyList(const EventList& events) : events_(&events) {}
    // A list found when asked (one that may be made late).
    explicit KeyList(std::function<const EventList&()> source) : source_(std::move(source)) {}
    KeyList(const KeyList&) = delete;
    KeyList& operator=(const KeyList&) = delete;
    size_t size() const { return List().size(); }
    bool empty() const { return List().empty(); }
    SortKey operator[](size_t i) const { return List()[i]->MakeSortOrder(); }

private:
    const EventList& List() const { return source_ ? source_() : *events_; }
    const EventList* events_ = nullptr;
    std::function<const EventList&()> source_;
};

// The song's list of events in song order. After an SMF is read it is the merge of the tracks'
// own lists, made when first asked for: a conversion that never needs it never pays for it.
class SongEvents {
public:
    const EventList& List() const {
        if (!pending_.empty()) Merge();
        return list_;
    }
    operator const EventList&() const { return List(); }
    size_t size() const;
    bool empty() const { return size() == 0; }
    EventPtr operator[](size_t i) const { return List()[i]; }
    EventList::const_iterator begin() const { return List().begin(); }
    EventList::const_iterator end() const { return List().end(); }
    // Appends an event (a reader storing it; the list is sorted once the song is read).
    void push_back(EventPtr e) {
        List();
        list_.push_back(e);
    }
    // The list is to be made of these chunks' lists when first asked for: merged when each is in
    // song order, else put together and sorted; of equal keys the earlier chunk's event comes
    // first.
    void MergeLater(std::vector<TrackPtr> chunks, bool inSongOrder = true) {
        pending_ = std::move(chunks);
        pendingSorted_ = inSongOrder;
    }
    // Calls f(e) for every event in song order, making a merge still to be made on the way
    // without keeping the list (model/SongOrder.h).
    template <class F>
    void ForEach(F f) const;
    // True when the list is still to be merged, all of it, from chunks in song order.
    bool MergePending() const { return !pending_.empty() && pendingSorted_ && list_.empty(); }
    // Sorts the list by sort key, stably.
    void Sort();
    void clear();
    friend bool operator==(const SongEvents& a, const EventList& b) { return a.List() == b; }

private:
    void Merge() const;
    mutable EventList list_;
    mutable std::vector<TrackPtr> pending_;
    mutable bool pendingSorted_ = true;
};

// ---------------------------------------------------------------- channel messages

class EventMidi : public EventType {
protected:
    void WriteStatus(ByteWriter& stream, int32_t previousTime, const Song& song) const;
    static void AppendChannelKeyword(std::string& out, int32_t channel, std::string_view keyword);
};

class EventNote : public EventMidi {
public:
    uint8_t Note = 0;
    uint8_t Velocity = 0;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
};

class EventNoteOn : public EventNote {
public:
    // False while the note has no length: a note-on that never met its note-off.
    bool HasDuration = false;
    int32_t Duration = 0;

    EventNoteOn();
    // The length as "beats|ticks", counted in beats of the entry that numbers the note-on;
    // empty while the note has no length.
    std::string DurationString(const Song& song) const;
    // Beat length of the entry that numbers the note-on.
    int32_t DurationBeatReso(const Song& song) const;
    // Makes and stores the note-off that an SLG note line implies, its length given as text.
    void MakeNoteOff(std::string_view durationString, Song& song);
    std::string MakeSLGString(const Song& song, const SlgSettings& settings) const override;
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const override;
};

class EventNoteOff : public EventNote {
public:
    EventNoteOff();
    std::string MakeSLGString(const Song&, const SlgSettings&) const override { return {}; }
    void ReadSMF(ByteReader& stream, Song& song) override;
    std::string MakeBrowserString(const Song&, const SlgSettings&) const override { return {}; }
};

class EventPoly : public EventMidi {
public:
    int32_t Note = 0;
    int32_t Pressure = 0;
    EventPoly();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventCont : public EventMidi {
public:
    int32_t ControlNo = 0;
    int32_t Data = 0;
    static const std::span<const std::string_view> ControlFunction;
    // The suffix naming the parameter that controller 100 selects, empty for other values.
    static std::string_view RPNSuffix(int32_t value);

    EventCont();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;

private:
    std::string WriteSLGComment(const SlgSettings& settings) const;
    void AppendComment(std::string& out, const SlgSettings& settings) const;
};

class EventProg : public EventMidi {
public:
    int32_t ProgNo = 0;
    static const std::span<const std::string_view> InstrumentName;

    EventProg();
    virtual std::string WriteSLGComment(const SlgSettings& settings) const;
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMono : public EventMidi {
public:
    int32_t Pressure = 0;
    EventMono();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventPitch : public EventMidi {
public:
    uint8_t LSB = 0;
    uint8_t MSB = 0;
    EventPitch();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

// ---------------------------------------------------------------- meta events

class EventMeta : public EventType {
public:
    int32_t Length = 0;
    std::string Data;
    static constexpr bool kOwnsMemory = true;
    EventMeta();
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void XFSetText(const std::string& text) override;

    // Byte n of Data counted from 1, 0 when Data is shorter.
    uint8_t Byte(size_t n) const {
        return n >= 1 && n <= Data.size() ? static_cast<uint8_t>(Data[n - 1]) : 0;
    }
    void SetData(std::string bytes) {
        Data = std::move(bytes);
        Length = static_cast<int32_t>(Data.size());
    }
    // The event's bytes as an "@META n" line of hexadecimal bytes: for bytes that its own line
    // cannot give back (a length other than its kind's, or a value beyond what the line reads
    // without a message), so that they read back unchanged and silently.
    void AppendRawSLG(std::string& out, std::string_view time, const SlgSettings& settings) const;
    // Reads the bytes of such a line (or of its "$" continuation line); false for any other.
    bool ReadRawSLG(const std::vector<std::string>& fields);
};

class EventText : public EventMeta {
public:
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const override;
    // A text that holds a tab, a line end or a double quote cannot stand between quotes.
    bool NeedsRawLine() const;

private:
    void AppendTextComment(std::string& out, const SlgSettings& settings) const;
};

class EventMetaText : public EventText {
public:
    EventMetaText();
    std::string_view KeyWord() const override { return "@TXT"; }
};
class EventMetaCopyright : public EventText {
public:
    EventMetaCopyright();
    std::string_view KeyWord() const override { return "@COPYRIGHT"; }
};
class EventMetaSeqName : public EventText {
public:
    EventMetaSeqName();
    std::string_view KeyWord() const override { return "@SEQ_NAME"; }
    explicit EventMetaSeqName(const std::string& name);
    void ReadSMF(ByteReader& stream, Song& song) override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    // Names the event's chunk when it has no name yet.
    void SetTrackName(Song& song);
};
class EventMetaInstrument : public EventText {
public:
    EventMetaInstrument();
    std::string_view KeyWord() const override { return "@INSTRUMENT"; }
};
class EventMetaLyric : public EventText {
public:
    EventMetaLyric();
    std::string_view KeyWord() const override { return "@LYRIC"; }
    bool XFExportLyric(std::string& text) const override;
};
class EventMetaMarker : public EventText {
public:
    EventMetaMarker();
    std::string_view KeyWord() const override { return "@MARKER"; }
};
class EventMetaCue : public EventText {
public:
    EventMetaCue();
    std::string_view KeyWord() const override { return "@CUE"; }
};

class EventMetaSeqNo : public EventMeta {
public:
    EventMetaSeqNo();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaChPrefix : public EventMeta {
public:
    EventMetaChPrefix();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaMidiPort : public EventMeta {
public:
    EventMetaMidiPort();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaEnd : public EventMeta {
public:
    EventMetaEnd();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
};

class EventMetaTempo : public EventMeta {
public:
    EventMetaTempo();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaSMPTE : public EventMeta {
public:
    EventMetaSMPTE();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaBeat : public EventMeta {
public:
    int32_t Measure = 0;
    int32_t MeasureReso = 0;
    int32_t BeatReso = 0;
    int32_t NextTime = 0;
    int32_t NextMeasure = 0;

    EventMetaBeat();
    // The default 4/4 entry of the beat map at a time base (the flag is ignored).
    EventMetaBeat(bool flag, int32_t timeBase);
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    // Makes the event an entry of the song's beat map.
    void SetBeat(Song& song);
    BeatFrame Frame() const { return {Time, Measure, MeasureReso, BeatReso}; }
};

class EventMetaKey : public EventMeta {
public:
    EventMetaKey();
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
};

class EventMetaSeqSpec : public EventMeta {
public:
    EventMetaSeqSpec();
    std::string_view KeyWord() const override { return "@SEQ_SPEC"; }
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    bool XFExportSM(int32_t& kind, std::string& text, int32_t centerC) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const override;
};

class EventMetaUnknown : public EventMeta {
public:
    EventMetaUnknown() = default;
    explicit EventMetaUnknown(uint8_t type);
    // "@META " and the type in decimal.
    std::string_view KeyWord() const override;
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const override;
};

// ---------------------------------------------------------------- system exclusive

class EventSysEx : public EventType {
public:
    std::string Data;
    int32_t Length = 0;
    static constexpr bool kOwnsMemory = true;
    void AppendSLG(std::string& out, const LineTimes& times,
                   const SlgSettings& settings) const override;
    void ReadSMF(ByteReader& stream, Song& song) override;
    void WriteSMF(ByteWriter& stream, int32_t previousTime, const Song& song) const override;
    void ReadSLG(std::vector<std::string>& fields, Song& song) override;
    std::string MakeBrowserString(const Song& song, const SlgSettings& settings) const override;
};

class EventF0 : public EventSysEx {
public:
    EventF0();
    std::string_view KeyWord() const override { return "@F0"; }
};
class EventF7 : public EventSysEx {
public:
    EventF7();
    std::string_view KeyWord() const override { return "@F7"; }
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

    bool ReadSMF(ByteReader& stream, Song& song);
    // The header section of an SLG document, from the line after "@MThd" to its "@END".
    bool ReadSLG(ByteReader& stream, Song& song);
    void WriteSMF(ByteWriter& stream) const;
    void WriteSLG(std::string& out, const Song& song, const SlgSettings& settings) const;
};

class ChunkMTrk {
public:
    EventList Events;
    int32_t TrackNumber = 0;
    int32_t Channel = -1;
    std::string Type = "MTrk";
    std::string SeqName;
    // Read while the beat map was still empty (a chunk before the first track): its events are
    // numbered with the default 4/4 entry.
    bool ReadWithoutMap = false;

    ChunkMTrk() = default;
    explicit ChunkMTrk(std::string name) : SeqName(std::move(name)) {}

    bool ReadSMF(ByteReader& stream, Song& song);
    // One track section of an SLG document, from the line after its section line to its "@END".
    bool ReadSLG(ByteReader& stream, Song& song);
    // Stores the section's end of track at the time text given.
    void ReadSLGEndOfTrack(EventPtr event, std::string_view timeString, int32_t serial, Song& song);
    void WriteSMF(ByteWriter& stream, const Song& song) const;
};

// A new event of the class for a meta type, and for a channel-message status.
EventPtr MakeMetaEvent(Arena& arena, uint8_t type);
EventPtr MakeChannelEvent(Arena& arena, uint8_t status);
