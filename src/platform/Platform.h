// The small layer that stands for the platform: message sink, progress, yield/cancel hook and
// file attributes. The core talks to the outside world only through this header.
#pragma once

#include <array>
#include <atomic>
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
    // Shows one message and returns when the user has dismissed it.
    virtual void Show(Kind kind, const std::string& message, const std::string& explanation) = 0;
    // Progress dialog: shown at the start of a read, updated once the size is known.
    virtual void ProgressShow(const std::string& /*title*/, int64_t /*value*/, int64_t /*maximum*/,
                              const std::string& /*text*/) {}
    virtual void ProgressSetParameter(int64_t /*value*/, int64_t /*maximum*/,
                                      const std::string& /*text*/) {}
};

// Installs the sink that receives every message; nullptr restores the default, which writes
// to standard error. A read thread may report while the sink is changed: the sink is reached
// through an atomic pointer, and a sink must outlive every thread that may still report to it.
void SetSink(Sink* sink);
Sink& CurrentSink();

void DialogStopShow(const std::string& message, const std::string& explanation = {});
void DialogCautionShow(const std::string& message, const std::string& explanation = {});
void DialogNoteShow(const std::string& message, const std::string& explanation = {});
void MsgBox(const std::string& text);
// The stop of an allocation that failed: whatever was under way is abandoned.
void OutOfMemory();

// Keeps every message in order, for tests and for front ends that show them later.
class RecordingSink : public Sink {
public:
    struct Entry {
        Kind kind;
        std::string message;
        std::string explanation;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    void Show(Kind kind, const std::string& message, const std::string& explanation) override {
        entries.push_back({kind, message, explanation});
    }
};

// Where a read stands, kept up to date by the readers (once per event or line) while a read runs,
// so that a sink may say where a message arose, after the message's own text. Positions not
// known are -1. Like the song it belongs to the one read that runs; a sink that wants it reads it
// on the reading thread, where messages are shown.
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
extern ReadPosition gReadPosition;

// Installs a sink for the lifetime of the object and restores the previous one afterwards.
class ScopedSink {
public:
    explicit ScopedSink(Sink& sink);
    ~ScopedSink();
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink* previous_;
};

}  // namespace Message

namespace Platform {

// Called once per pass of every long loop; the GUI may use it, the command line leaves it empty.
// Atomic, so that setting it never races with a read thread that calls it.
using YieldHook = void (*)();
void SetYieldHook(YieldHook hook);
extern std::atomic<YieldHook> gYieldHook;
inline void Yield() {
    if (YieldHook hook = gYieldHook.load(std::memory_order_relaxed)) hook();
}

// Mac file type and creator codes. Linux has no such attributes: setting does nothing and
// reading gives four zero bytes. Kept behind these two calls so another platform can fill them in.
using FourCC = std::array<char, 4>;
void SetMacFileCodes(const std::string& path, const std::string& type, const std::string& creator);
FourCC GetMacCreator(const std::string& path);
// Whether files here have such codes at all (false on Linux): a front end hides what needs them.
bool HasMacFileCodes();

}  // namespace Platform
