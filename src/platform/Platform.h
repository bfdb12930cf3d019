// The small layer that stands for the platform: message sinks, the place a message concerns, and
// file attributes. The core talks to the outside world only through this header; every sink is
// an object handed to the song it serves, never a process-wide one.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Message {

enum class Kind { Stop, Caution, Note, Plain };

// The text of a kind as shown to users ("中止", "警告", "注意"); the plain box has none.
const char* KindText(Kind kind);

class Sink {
public:
    virtual ~Sink() = default;
    // Shows one message and returns when the user has dismissed it. where is the place in the
    // file the message concerns ("track 2, tick 480, byte 1234", "track 1, line 7"), empty when
    // it concerns no place.
    virtual void Show(Kind kind, const std::string& message, const std::string& explanation,
                      const std::string& where) = 0;
    // Progress dialog: shown at the start of a read, updated once the size is known.
    virtual void ProgressShow(const std::string& /*title*/, int64_t /*value*/, int64_t /*maximum*/,
                              const std::string& /*text*/) {}
    virtual void ProgressSetParameter(int64_t /*value*/, int64_t /*maximum*/,
                                      const std::string& /*text*/) {}
};

// One line per message on standard error, kind first.
class StderrSink : public Sink {
public:
    void Show(Kind kind, const std::string& message, const std::string& explanation,
              const std::string& where) override;
};

// Keeps every message in order, for tests and for front ends that show them later.
class RecordingSink : public Sink {
public:
    struct Entry {
        Kind kind;
        std::string message;
        std::string explanation;
        std::string where = {};
        // Two messages are the same message wherever they arose.
        bool operator==(const Entry& other) const {
            return kind == other.kind && message == other.message &&
                   explanation == other.explanation;
        }
    };
    std::vector<Entry> entries;
    void Show(Kind kind, const std::string& message, const std::string& explanation,
              const std::string& where) override {
        entries.push_back({kind, message, explanation, where});
    }
    // Shows what was kept on another sink, in order.
    void ReplayOn(Sink& sink) const {
        for (const Entry& e : entries)
            sink.Show(e.kind, e.message, e.explanation, e.where);
    }
};

// Where a read stands, kept up to date by the readers (once per event or line), so that a
// message may say where it arose. Positions not known are -1.
struct ReadPosition {
    static constexpr int32_t kNoTrack = INT32_MIN;
    bool active = false;
    int32_t track = kNoTrack;  // the chunk's track number: 0 up, -1 the XFIH, -2 the XFKM chunk
    int64_t tick = -1;         // time of the event being read
    int64_t offset = -1;       // byte offset in the file of the event or chunk being read
    int64_t line = -1;         // line of a text document, counted from 1 at its first line

    void Start() { *this = ReadPosition{true}; }
    void Event(int64_t eventTick, int64_t eventOffset) {
        tick = eventTick;
        offset = eventOffset;
    }
    // "track 2, tick 480, byte 1234"; "XFKM, line 40"; empty when nothing is known.
    std::string Text() const;
};

}  // namespace Message

namespace Platform {

// Mac file type and creator codes. Linux has no such attributes: setting does nothing and
// reading gives four zero bytes. Kept behind these two calls so another platform can fill them in.
using FourCC = std::array<char, 4>;
void SetMacFileCodes(const std::string& path, const std::string& type, const std::string& creator);
FourCC GetMacCreator(const std::string& path);
// Whether files here have such codes at all (false on Linux): a front end hides what needs them.
bool HasMacFileCodes();

}  // namespace Platform
