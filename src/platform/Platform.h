// The small layer that stands for the platform: message sink, progress, yield/cancel hook and
// file attributes. The core talks to the outside world only through this header.
#pragma once

#include <array>
#include <atomic>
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

}  // namespace Platform
