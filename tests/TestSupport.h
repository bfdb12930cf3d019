// Helpers for tests: SMF bytes written inline, a recording message sink installed for the
// test's lifetime, and reading a song from bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "model/Converter.h"
#include "model/Song.h"
#include "platform/Platform.h"
#include "smf/SmfBytes.h"

// Messages print as their texts when a test fails.
namespace Message {
inline void PrintTo(const RecordingSink::Entry& e, std::ostream* os) {
    *os << "{" << KindText(e.kind) << ", \"" << e.message << "\", \"" << e.explanation << "\"";
    if (!e.where.empty()) *os << ", at \"" << e.where << "\"";
    *os << "}";
}
}  // namespace Message

namespace test {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(static_cast<uint8_t>(v)));
    return s;
}

// "43 7B 01" -> the raw bytes.
inline std::string FromHex(const std::string& hex) {
    std::istringstream in(hex);
    std::string data;
    unsigned value = 0;
    while (in >> std::hex >> value)
        data += static_cast<char>(value);
    return data;
}

// Common meta and system-exclusive data: 4/4, 120 beats per minute, GM system on.
inline const std::string kFourFour = Bytes({4, 2, 24, 8});
inline const std::string kTempo = Bytes({0x07, 0xA1, 0x20});
inline const std::string kGMReset = Bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});

using SmfBytes::Be16;
using SmfBytes::Be32;
using SmfBytes::Vlq;

inline std::string Chunk(const std::string& id, const std::string& body) {
    return id + Be32(static_cast<uint32_t>(body.size())) + body;
}

inline std::string Header(int format, int tracks, int division) {
    return Chunk("MThd", Be16(format) + Be16(tracks) + Be16(division));
}

// Track body written event by event; every call takes the delta time first.
class Track {
public:
    Track& Raw(uint32_t delta, std::initializer_list<int> bytes) {
        body_ += Vlq(delta) + Bytes(bytes);
        return *this;
    }
    Track& Meta(uint32_t delta, int type, const std::string& data) {
        body_ += Vlq(delta) + Bytes({0xFF, type}) + Vlq(static_cast<uint32_t>(data.size())) + data;
        return *this;
    }
    Track& SysEx(uint32_t delta, int status, const std::string& data) {
        body_ += Vlq(delta) + Bytes({status}) + Vlq(static_cast<uint32_t>(data.size())) + data;
        return *this;
    }
    Track& On(uint32_t delta, int ch, int note, int vel = 100) {
        return Raw(delta, {0x90 | ch, note, vel});
    }
    Track& Off(uint32_t delta, int ch, int note) { return Raw(delta, {0x80 | ch, note, 0x40}); }
    Track& End(uint32_t delta = 0) { return Meta(delta, 0x2F, ""); }
    const std::string& Body() const { return body_; }
    std::string Chunk() const { return test::Chunk("MTrk", body_); }

private:
    std::string body_;
};

inline std::string Smf(int format, int division, const std::vector<Track>& tracks,
                       const std::string& extra = {}) {
    std::string s = Header(format, static_cast<int>(tracks.size()), division);
    for (const Track& t : tracks)
        s += t.Chunk();
    return s + extra;
}

// Well-formed songs of every event kind and layout: the bytes read and the bytes the song's own
// tracks are written back as.
struct RoundTrip {
    const char* name;
    std::string input;
    std::string output;
};
std::vector<RoundTrip> RoundTrips();

// Events that tests make stand apart from the song, so that reading a song does not take them;
// they go at the start of the next test.
Arena& TestArena();
template <class T, class... Args>
T* Make(Args&&... args) {
    return EventType::New<T>(TestArena(), std::forward<Args>(args)...);
}

inline std::vector<SortKey> Keys(const KeyList& list) {
    std::vector<SortKey> keys;
    for (size_t i = 0; i < list.size(); ++i)
        keys.push_back(list[i]);
    return keys;
}

// Gives every test a song of its own that records its messages, default settings, and the
// song's parts under the names they have in the song.
class SongTest : public ::testing::Test {
protected:
    void SetUp() override { TestArena().Reset(); }
    void TearDown() override { song_.Clear(); }
    void ResetSettings() { settings_ = SlgSettings(); }
    // After a failed read: no header, tracks, chunks, events, keys, beat map or open notes.
    void ExpectSongEmpty() const;

    // Reads bytes (note names with the test's settings) as the file name.
    bool ReadBytes(const std::string& bytes, const std::string& name = "song.mid") {
        song_.gF = name;
        return converter_.ReadBytes(bytes, settings_);
    }
    std::vector<Message::RecordingSink::Entry>& Messages() { return messages_.entries; }
    // The SLG text and SMF bytes of the working copies, with the test's settings.
    std::string SLGText() const { return converter_.SLGText(settings_); }
    bool Prepare(const WriteOptions& options) { return converter_.Prepare(options, settings_); }

    Message::RecordingSink messages_;
    Song song_{messages_};
    Converter converter_{song_};
    SlgSettings settings_;
    // The song's parts by their names.
    std::shared_ptr<ChunkMThd>& gMThd = song_.gMThd;
    std::vector<TrackPtr>& gMTrk = song_.gMTrk;
    TrackPtr& gXFIH = song_.gXFIH;
    TrackPtr& gXFKM = song_.gXFKM;
    SongEvents& gEvents = song_.gEvents;
    const KeyList& gSortOrder = song_.gSortOrder;
    int32_t& gTimeBase = song_.gTimeBase;
    std::vector<EventMetaBeat*>& gBeatMap = song_.gBeatMap;
    EventMetaBeat*& gBeat = song_.gBeat;
    NoteOnList& gNoteOn = song_.gNoteOn;
    int32_t& gEndOfTrack = song_.gEndOfTrack;
    std::string& gEndOfTrackString = song_.gEndOfTrackString;
};

}  // namespace test
