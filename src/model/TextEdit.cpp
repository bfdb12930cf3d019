/*
 * Turns a song file into the SLG text a user edits, and reads edited text back as a song that can
 * be written. Start reads the whole file. It keeps an SLG document as it is, and converts an SMF
 * through a Converter into SLG with the edit settings. It then checks in a separate song whether
 * that text, read back and rendered as SMF, gives the same bytes. Edited holds its own song,
 * converter and recording sink: Read fills findings from the recorded messages, and Write refuses
 * until a read has succeeded.
 */
#include "model/TextEdit.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "platform/FileIO.h"

namespace TextEdit {

namespace {

bool IsSmf(std::string_view bytes) {
    // Only the four-byte chunk ID that starts a standard MIDI file is checked; the rest of the
    // header is left to the reader.
    return bytes.starts_with("MThd");
}

// An SLG document, also after the byte-order mark that some editors put first.
bool IsSlg(std::string_view bytes) {
    // The three bytes of the UTF-8 byte-order mark are skipped; the document must still begin
    // right after them.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes.starts_with("%MIDIFILE");
}

// Shared by Render and Edited::Write, so both resolve their output the same way.
OutputRequest OwnTracks(WriteOptions::FileType type) {
    OutputRequest request;
    request.fileType = type;  // the song's own format (-1) and tracks
    return request;
}

// The song read, written as type with its own format and tracks, into bytes.
bool Render(Converter& converter, WriteOptions::FileType type, const SlgSettings& settings,
            std::string& out) {
    WriteOptions options;
    std::string why;
    // ResolveOutput fills options from the request, or leaves a reason in why, which becomes the
    // stop.
    if (!ResolveOutput(converter.song, OwnTracks(type), options, why)) {
        converter.song.Stop(why);
        return false;
    }
    if (!converter.Prepare(options, settings)) return false;
    out = type == WriteOptions::FileType::SLG ? converter.SLGText(settings) : converter.SMFBytes();
    // The working copies are emptied at once, so only the result string stays.
    converter.song.Work.Clear();
    return true;
}

// Whether the text, read back and written as SMF, gives bytes again.
bool GivesBack(const std::string& text, const std::string& bytes, const SlgSettings& settings) {
    // The check's messages are recorded and dropped: a stop here never reaches the user, it only
    // makes the text inexact.
    Message::RecordingSink unheard;
    Song song(unheard);
    Converter converter(song);
    std::string again;
    // A text that fails to read or to render counts as not exact, the same as one giving different
    // bytes.
    return converter.ReadBytes(text, settings) &&
           Render(converter, WriteOptions::FileType::SMF, settings, again) && again == bytes;
}

}  // namespace

SlgSettings EditSettings(const SlgSettings& settings) {
    // A fresh value starts from the defaults and takes only middle C from the caller, so every
    // edited text is made the same way.
    SlgSettings edit;
    edit.pCenterC = settings.pCenterC;
    edit.pAppendTimeToEnd = true;
    return edit;
}

bool Start(const std::string& path, const SlgSettings& settings, Message::Sink& sink,
           Original& original) {
    // Reset first, so a failed start leaves only the path.
    original = Original{};
    original.path = path;
    Song song(sink);
    song.gF = path;
    std::string bytes, detail;
    FileIO::ReadError error;
    // A bad_alloc while reading a large file becomes the out-of-memory stop instead of escaping.
    try {
        error = FileIO::ReadWholeFile(path, bytes, detail);
    } catch (const std::bad_alloc&) {
        song.OutOfMemory();
        return false;
    }
    if (error == FileIO::ReadError::TooLarge) {
        song.Stop(Tr("ファイルが大きすぎます。処理を中止します。"),
                  Tr("読み込めるファイルは%1MBまでです。", FileIO::kInputLimit >> 20));
        return false;
    }
    if (error != FileIO::ReadError::None) {
        song.Stop(Tr("ファイルを開くことができません。"), FileIO::ReadErrorText(error, detail));
        return false;
    }
    // SLG is tested first, and only that test skips a byte-order mark.
    if (IsSlg(bytes)) {
        // Read only once edited: a document that does not read yet is what there is to mend.
        original.isSMF = false;
        original.text = std::move(bytes);
        return true;
    }
    if (!IsSmf(bytes)) {
        song.Stop(Tr("このファイルはSMF或いはSLGではありません。"));
        return false;
    }
    const SlgSettings edit = EditSettings(settings);
    Converter converter(song);
    if (!converter.ReadBytes(bytes, edit) ||
        !Render(converter, WriteOptions::FileType::SLG, edit, original.text))
        return false;
    // A false result does not stop editing; it only marks that an unchanged text would alter the
    // file.
    original.exact = GivesBack(original.text, bytes, edit);
    return true;
}

int64_t LineOf(const std::string& where) {
    // The place is written the same in every language: "track 2, line 7", "XFKM, line 40".
    const size_t at = where.rfind("line ");
    // The word must open the place or follow a blank, so "baseline 3" gives 0.
    if (at == std::string::npos || (at > 0 && where[at - 1] != ' ')) return 0;
    int64_t line = 0;
    for (size_t i = at + 5; i < where.size() && std::isdigit(static_cast<unsigned char>(where[i]));
         ++i)
        line = std::min<int64_t>(line * 10 + (where[i] - '0'), INT32_MAX);
    return line;
}

bool Check::Clean() const {
    // A text that did not read is never clean, even with no findings; notes never spoil a clean
    // read.
    return read && std::none_of(findings.begin(), findings.end(), [](const Finding& f) {
               return f.kind == Message::Kind::Stop || f.kind == Message::Kind::Caution;
           });
}

int64_t Check::FirstLine() const {
    for (const Finding& f : findings)
        if ((f.kind == Message::Kind::Stop || f.kind == Message::Kind::Caution) && f.line > 0)
            return f.line;
    return 0;
}

Edited::Edited(const Original& original, const SlgSettings& settings)
    : original_(original), settings_(EditSettings(settings)) {}

Check Edited::Read(const std::string& text, const std::string& textPath) {
    // Anything recorded since the last read is dropped, so the findings belong to this read alone.
    said_.entries.clear();
    text_ = text;
    textPath_ = textPath;
    song_.gF = textPath;
    // The same converter and song are reused; read_ decides whether Write may go on.
    read_ = converter_.ReadBytes(text, settings_);
    Check check;
    check.read = read_;
    for (const Message::RecordingSink::Entry& e : said_.entries)
        check.findings.push_back({e.kind, e.message, e.explanation, e.where, LineOf(e.where)});
    // Cleared again, so the next read does not start with these messages.
    said_.entries.clear();
    return check;
}

bool Edited::Write(const std::string& path, Message::Sink& sink, bool allowInput) {
    // A write's messages go to the caller's sink; Restore puts the recording sink back on every
    // return, the throw path included.
    song_.SetSink(sink);
    struct Restore {
        Song& song;
        Message::Sink& sink;
        ~Restore() { song.SetSink(sink); }
    } restore{song_, said_};
    if (!read_) {
        song_.Stop(Tr("曲が読み込まれていません。"));
        return false;
    }
    // The text's own file is always protected; the input file only when allowInput is false.
    if (FileIO::RefuseOwnInput(textPath_, path, sink)) return false;
    if (!allowInput && FileIO::RefuseOwnInput(original_.path, path, sink)) return false;
    try {
        if (original_.isSMF) {
            WriteOptions options;
            std::string why;
            if (!ResolveOutput(song_, OwnTracks(WriteOptions::FileType::SMF), options, why)) {
                song_.Stop(why);
                return false;
            }
            // An SMF is made from the song last read, not from text_.
            return converter_.Write(options, settings_, path);
        }
        // A document stays the text it was edited as, its own comments and layout included.
        OutputFile file;
        if (!file.Open(path)) {
            song_.Stop(Tr("ファイルが書き込めません。"), FileIO::WriteFailureText(file.Error()));
            return false;
        }
        file.Write(text_);
        if (!file.Commit()) {
            song_.Stop(Tr("ファイルが書き込めません。"), FileIO::WriteFailureText(file.Error()));
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // The working copies of the failed write are dropped before the stop is said.
        song_.Work.Clear();
        song_.OutOfMemory();
        return false;
    }
}

}  // namespace TextEdit
