/*
 * Formats the command line's messages and draws its progress bar on standard error. A CliSink
 * names the current file, records whether a stop or caution came, and sends each line through
 * Emit, which either appends it to a capture text or clears the bar and writes the line to
 * standard error. The bar is driven by the song's yield callback, which Start installs and Finish
 * removes. Each yield call goes through Tick, which limits how often Draw repaints the line.
 */
#include "cli/CliMessages.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <algorithm>

#include "model/Song.h"

std::string InputName(const std::string& path) {
    return path == "-" ? Tr("標準入力") : path;
}

std::string OutputName(const std::string& path) {
    return path == "-" ? Tr("標準出力") : path;
}

// Example: an ESC byte (0x1B) comes out as the four characters \x1B, with the high nibble 1 and
// the low nibble B looked up in kDigits.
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

void CliSink::StartFile(const std::string& file, Song* song) {
    file_ = file;
    song_ = song;
    // Cleared for each file, so a batch reports each file's own status.
    stopped_ = false;
    cautioned_ = false;
}

void CliSink::StartWriting(const std::string& output) {
    // Only the name changes; the song and the stop and caution flags of the read stay as they
    // were.
    file_ = output;
}

void CliSink::Emit(const std::string& line) {
    // Captured lines skip the bar: only a line written to the terminal needs the bar off the line.
    if (capture_) {
        *capture_ += line;
        return;
    }
    if (bar_) bar_->Clear();
    std::fputs(line.c_str(), stderr);
}

void CliSink::Print(const std::string& line) {
    if (!quiet_) Emit(line + "\n");
}

void CliSink::Usage(const std::string& why) {
    Emit("kadenzo-cli: " + OneLine(file_ + ": " + why) + "\n" + Tr(kMoreHelp) + "\n");
}

void CliSink::Show(Message::Kind kind, const std::string& message, const std::string& explanation,
                   const std::string& where) {
    // Recorded before the quiet check, so a quiet run still knows that a file had cautions.
    if (kind == Message::Kind::Stop) stopped_ = true;
    if (kind == Message::Kind::Caution) cautioned_ = true;
    if (quiet_ && kind != Message::Kind::Stop) return;
    std::string text = message;
    if (!explanation.empty()) text += (text.empty() ? "" : " ") + explanation;
    // A plain box with nothing in it has nothing to say on a line.
    if (text.empty()) return;
    if (!where.empty()) text += " (" + where + ")";
    const char* kindText = kind == Message::Kind::Plain ? Tr("注意") : Message::KindText(kind);
    // One message, one line, whatever bytes a chunk ID or a file name holds.
    Emit(OneLine(std::string(kindText) + ": " + file_ + ": " + text) + "\n");
}

void CliSink::ProgressSetParameter(int64_t, int64_t maximum, const std::string& text) {
    // The value is ignored, and only a sink that was given a song in StartFile starts a read bar.
    if (bar_ && song_) bar_->StartRead(*song_, text, maximum);
}

// ---------------------------------------------------------------- the progress bar

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && ::isatty(STDERR_FILENO)) {}

void ProgressBar::Draw() {
    // A read is measured by the song's progress counter against the byte size, a write by the
    // yield calls against the event count.
    const int64_t value = reading_ ? song_->gProgress.load() : calls_;
    int percent = maximum_ > 0 ? static_cast<int>(value * 100 / maximum_) : 0;
    percent = std::min(percent, 99);  // 100 only once it is done
    if (percent == lastPercent_ && shown_) return;
    lastPercent_ = percent;
    constexpr int kWidth = 30;
    // Example: 2 MiB read of an 8 MiB input gives 25 percent, and 25 * 30 / 100 = 7 marks filled.
    const int filled = percent * kWidth / 100;
    // \r returns to the start of the line, and ESC [K erases whatever an earlier, longer line left
    // after the bar.
    std::string line = "\r" + label_ + " [" + std::string(filled, '#') +
                       std::string(kWidth - filled, '.') + "] " + std::to_string(percent) +
                       "%\x1b[K";
    std::fputs(line.c_str(), stderr);
    shown_ = true;
}

// The song's yield: called once per event, so the clock is read only now and then.
void ProgressBar::Tick() {
    ++calls_;
    // Once the bar is up, the clock is read only on every 1024th call; before the first draw, and
    // after a Clear, the first call draws at once.
    if (shown_ && (calls_ & 0x3FF) != 0) return;
    const Clock::time_point now = Clock::now();
    // Beyond that, there are at most ten redraws per second.
    if (shown_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    Draw();
}

void ProgressBar::Start(Song& song, const std::string& label, int64_t maximum, bool reading,
                        bool large) {
    // Finish runs first, so the yield of a song followed before is removed even when no new bar
    // starts.
    Finish();
    if (!enabled_ || !large) return;
    song_ = &song;
    reading_ = reading;
    label_ = label;
    maximum_ = maximum;
    calls_ = 0;
    // -1 matches no percent, so the first Draw always draws.
    lastPercent_ = -1;
    song.SetYield([this] { Tick(); });
}

void ProgressBar::StartRead(Song& song, const std::string& label, int64_t size) {
    Start(song, label, size, true, size >= kMinimumBytes);
}

void ProgressBar::StartWrite(Song& song, size_t events, int64_t inputSize) {
    Start(song, Tr("書出中"), static_cast<int64_t>(events), false, inputSize >= kMinimumBytes);
}

void ProgressBar::Clear() {
    if (!shown_) return;
    std::fputs("\r\x1b[K", stderr);
    shown_ = false;
}

void ProgressBar::Finish() {
    if (!song_) return;
    // The yield is removed before the pointer is dropped, so Tick never runs for a bar that
    // follows no song.
    song_->SetYield(nullptr);
    song_ = nullptr;
    Clear();
}
