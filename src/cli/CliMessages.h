// The command line's messages: one line on standard error per message, naming the file it
// concerns, and a progress bar there while a large file is read or written.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/Tr.h"

class Song;

// The line after every usage error.
inline constexpr char kMoreHelp[] = TrNoop("詳しくは --help を付けて実行してください。");

// A message as one line of text, whatever bytes it holds.
std::string OneLine(std::string_view text);

// How messages name standard input and output.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// The progress bar: shown only when standard error is a terminal and the input is large; the
// read is measured by the reader's byte position, the write by the events passed. One per run,
// for the one terminal; it follows one song at a time.
class ProgressBar {
public:
    static constexpr int64_t kMinimumBytes = int64_t(4) << 20;

    // Whether a bar may be shown at all in this run (standard error a terminal, and enabled).
    explicit ProgressBar(bool enabled);
    // A read of song of size bytes starts (the core announces it through the sink).
    void StartRead(Song& song, const std::string& label, int64_t size);
    // A write of song, of that many events, read from an input of inputSize bytes, starts.
    void StartWrite(Song& song, size_t events, int64_t inputSize);
    // The read or write ended: the bar goes away.
    void Finish();
    // Takes the bar off the line so that a message can be printed there; it comes back at the
    // next update.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Start(Song& song, const std::string& label, int64_t maximum, bool reading, bool large);
    void Tick();
    void Draw();

    bool enabled_;
    Song* song_ = nullptr;  // the song followed, while the bar runs
    bool shown_ = false;
    bool reading_ = false;
    std::string label_;
    int64_t maximum_ = 0;
    int64_t calls_ = 0;  // yield calls since the start: the events passed while writing
    int lastPercent_ = -1;
    Clock::time_point lastDraw_;
};

// Prints the lines of one file's messages: kind, file, message, explanation, and where in the
// input a reader's message arose.
class CliSink : public Message::Sink {
public:
    // bar, when given, is cleared before a line is printed and told of reads starting.
    CliSink(bool quiet, ProgressBar* bar) : quiet_(quiet), bar_(bar) {}

    // Starts a new input of song: names it and forgets the stops and cautions of the one before.
    void StartFile(const std::string& file, Song* song = nullptr);
    // Messages from now on concern the writing of this output (a name from OutputName).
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

    void Show(Message::Kind kind, const std::string& message, const std::string& explanation,
              const std::string& where) override;
    void ProgressSetParameter(int64_t value, int64_t maximum, const std::string& text) override;

private:
    void Emit(const std::string& line);

    bool quiet_;
    ProgressBar* bar_;
    Song* song_ = nullptr;
    std::string file_;
    bool stopped_ = false;
    bool cautioned_ = false;
    std::string* capture_ = nullptr;
};
