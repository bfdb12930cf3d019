#include "cli/CliMessages.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "model/MyGlobal.h"
#include "platform/FileIO.h"

std::string InputName(const std::string& path) {
    return path == "-" ? "標準入力" : path;
}

std::string OutputName(const std::string& path) {
    return path == "-" ? "標準出力" : path;
}

std::string OneLine(std::string_view text) {
    // Tabs and line ends become blanks; other control bytes (a NUL would end the line for many
    // readers) are shown as \xNN.
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (c == '\t' || c == '\r' || c == '\n') {
            line.push_back(' ');
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char kDigits[] = "0123456789ABCDEF";
            line += "\\x";
            line.push_back(kDigits[byte >> 4]);
            line.push_back(kDigits[byte & 15]);
        } else {
            line.push_back(c);
        }
    }
    return line;
}

void CliSink::StartFile(const std::string& file) {
    file_ = file;
    writing_ = false;
    stopped_ = false;
    cautioned_ = false;
}

void CliSink::StartWriting(const std::string& output) {
    file_ = output;
    writing_ = true;
}

void CliSink::Emit(const std::string& line) {
    if (capture_) {
        *capture_ += line;
        return;
    }
    ProgressBar::Clear();
    std::fputs(line.c_str(), stderr);
}

void CliSink::Print(const std::string& line) {
    if (!quiet_) Emit(line + "\n");
}

void CliSink::Usage(const std::string& why) {
    Emit("kadenzo-cli: " + OneLine(file_ + ": " + why) +
         "\nRun with --help for more information.\n");
}

void CliSink::Show(Message::Kind kind, const std::string& message, const std::string& explanation) {
    if (kind == Message::Kind::Stop) stopped_ = true;
    if (kind == Message::Kind::Caution) cautioned_ = true;
    if (quiet_ && kind != Message::Kind::Stop) return;
    std::string text = message;
    if (!explanation.empty()) text += (text.empty() ? "" : " ") + explanation;
    // A plain box with nothing in it (the empty ID of a chunk cut off by the end of the file)
    // has nothing to say on a line.
    if (text.empty()) return;
    if (writing_ && kind == Message::Kind::Stop && FileIO::LastOutputError() != 0)
        text += std::string(" (") + std::strerror(FileIO::LastOutputError()) + ")";
    if (Message::gReadPosition.active) {
        const std::string where = Message::gReadPosition.Text();
        if (!where.empty()) text += " (" + where + ")";
    }
    const char* kindText = kind == Message::Kind::Plain ? "注意" : Message::KindText(kind);
    // One message, one line, whatever bytes a chunk ID or a file name holds.
    Emit(OneLine(std::string(kindText) + ": " + file_ + ": " + text) + "\n");
}

void CliSink::ProgressSetParameter(int64_t, int64_t maximum, const std::string& text) {
    ProgressBar::StartRead(text, maximum);
}

namespace ProgressBar {
namespace {

using Clock = std::chrono::steady_clock;

struct State {
    bool enabled = false;
    bool running = false;
    bool shown = false;
    bool reading = false;
    std::string label;
    int64_t maximum = 0;
    int64_t calls = 0;  // yield calls since the start: the events passed while writing
    int lastPercent = -1;
    Clock::time_point lastDraw;
} gBar;

void Draw() {
    const int64_t value = gBar.reading ? MyGlobal::gProgress.load() : gBar.calls;
    int percent = gBar.maximum > 0 ? static_cast<int>(value * 100 / gBar.maximum) : 0;
    percent = std::min(percent, 99);  // 100 only once it is done
    if (percent == gBar.lastPercent && gBar.shown) return;
    gBar.lastPercent = percent;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    std::string line = "\r" + gBar.label + " [" + std::string(filled, '#') +
                       std::string(kWidth - filled, '.') + "] " + std::to_string(percent) +
                       "%\x1b[K";
    std::fputs(line.c_str(), stderr);
    gBar.shown = true;
}

// The core's yield hook: called once per event, so the clock is read only now and then.
void Tick() {
    ++gBar.calls;
    if (gBar.shown && (gBar.calls & 0x3FF) != 0) return;
    const Clock::time_point now = Clock::now();
    if (gBar.shown && now - gBar.lastDraw < std::chrono::milliseconds(100)) return;
    gBar.lastDraw = now;
    Draw();
}

void Start(const std::string& label, int64_t maximum, bool reading, bool large) {
    Finish();
    if (!gBar.enabled || !large) return;
    gBar.running = true;
    gBar.reading = reading;
    gBar.label = label;
    gBar.maximum = maximum;
    gBar.calls = 0;
    gBar.lastPercent = -1;
    Platform::SetYieldHook(Tick);
}

}  // namespace

void Enable(bool enabled) {
    gBar.enabled = enabled && ::isatty(STDERR_FILENO);
}

void StartRead(const std::string& label, int64_t size) {
    Start(label, size, true, size >= kMinimumBytes);
}

void StartWrite(size_t events, int64_t inputSize) {
    Start("書出中", static_cast<int64_t>(events), false, inputSize >= kMinimumBytes);
}

void Clear() {
    if (!gBar.shown) return;
    std::fputs("\r\x1b[K", stderr);
    gBar.shown = false;
}

void Finish() {
    if (!gBar.running) return;
    Platform::SetYieldHook(nullptr);
    gBar.running = false;
    Clear();
}

}  // namespace ProgressBar
