// The command line's messages: one line on standard error per message, naming the file it
// concerns, and a progress bar there while a large file is read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"

// A message as one line of text, whatever bytes it holds.
std::string OneLine(std::string_view text);

// How messages name standard input and output.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// Prints the lines of one file's messages: kind, file, message, explanation, and then the
// system's reason of a failed write or the place in the input a reader's message concerns.
class CliSink : public Message::Sink {
public:
    explicit CliSink(bool quiet) : quiet_(quiet) {}

    // Starts a new input: names it and forgets the stops and cautions of the one before.
    void StartFile(const std::string& file);
    // Messages from now on concern the writing of this output (a name from OutputName); a
    // writer's stop message gets the system's reason.
    void StartWriting(const std::string& output);
    // Messages from now on concern this file, whatever it is (a name from InputName or
    // OutputName).
    void About(const std::string& file) { file_ = file; }
    bool Stopped() const { return stopped_; }
    bool Cautioned() const { return cautioned_; }

    // Lines go to this text instead of standard error while it is set (a batch keeps each
    // file's lines together that way).
    void CaptureInto(std::string* text) { capture_ = text; }
    // A line of the command line's own, unless quiet (the batch summary).
    void Print(const std::string& line);
    // A usage error that concerns the current file only (the other files of a batch go on).
    void Usage(const std::string& why);

    void Show(Message::Kind kind, const std::string& message,
              const std::string& explanation) override;
    void ProgressSetParameter(int64_t value, int64_t maximum, const std::string& text) override;

private:
    void Emit(const std::string& line);

    bool quiet_;
    std::string file_;
    bool writing_ = false;
    bool stopped_ = false;
    bool cautioned_ = false;
    std::string* capture_ = nullptr;
};

// The progress bar: shown only when standard error is a terminal and the input is large; the
// read is measured by the reader's byte position (gProgress), the write by the events passed.
namespace ProgressBar {

constexpr int64_t kMinimumBytes = int64_t(4) << 20;

// Whether a bar may be shown at all in this run.
void Enable(bool enabled);
// A read of size bytes starts (the core announces it through the sink).
void StartRead(const std::string& label, int64_t size);
// A write of a song of that many events, read from an input of inputSize bytes, starts.
void StartWrite(size_t events, int64_t inputSize);
// The read or write ended: the bar goes away.
void Finish();
// Takes the bar off the line so that a message can be printed there; it comes back at the next
// update.
void Clear();

}  // namespace ProgressBar
