// Editing a song by hand as SLG text, for both front ends: the text a song is edited as, the
// edited text read back with the messages it gives and the lines they name, and the result
// written as the song's own type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/Converter.h"
#include "model/SlgSettings.h"
#include "model/Song.h"
#include "platform/Platform.h"

namespace TextEdit {

// The text a song is edited as: an SLG document is its own text, byte for byte (its comments and
// layout stay); an SMF is the SLG it converts to, each track's end written with its time, so that
// an unchanged text gives the song back as it was wherever SLG can.
struct Original {
    std::string path;
    bool isSMF = true;
    std::string text;
    // The text, written back unchanged, gives the file's own bytes. An SMF whose note-offs,
    // order at a tick or tempos SLG writes in its own way is changed in those places too.
    bool exact = true;
};

// The settings of the text to edit: comments, each track's end with its time, and the caller's
// name of middle C.
SlgSettings EditSettings(const SlgSettings& settings);

// Reads the file (an SMF or an SLG document) and makes its text; false after a stop said on sink.
bool Start(const std::string& path, const SlgSettings& settings, Message::Sink& sink,
           Original& original);

// The line a reader's place names ("track 2, line 7" gives 7), 0 when it names none.
int64_t LineOf(const std::string& where);

// What reading an edited text said: every message in order, with the line it names.
struct Finding {
    Message::Kind kind = Message::Kind::Caution;
    std::string message;
    std::string explanation;
    std::string where;  // "track 2, line 7"
    int64_t line = 0;   // from 1; 0: none
};
struct Check {
    bool read = false;  // the text reads as a song: it can be written
    std::vector<Finding> findings;
    // Read without a stop or a caution.
    bool Clean() const;
    // The first line that a stop or a caution names, 0 when none names a line.
    int64_t FirstLine() const;
};

// An edited text read back as a song, and written as the original's type.
class Edited {
public:
    explicit Edited(const Original& original, const SlgSettings& settings);
    Edited(const Edited&) = delete;
    Edited& operator=(const Edited&) = delete;

    // Reads the text (its file's name is textPath, for the messages of a later write); the song
    // of the last read is the one written.
    Check Read(const std::string& text, const std::string& textPath);
    // Writes the song last read to path, the messages on sink: an SMF with the song's own format
    // and tracks, an SLG document as the text itself. Never writes over the text's own file, nor
    // (by any name) over the file given as input, unless that is path's purpose (the caller
    // decides: a command that replaces its song passes allowInput). False after a stop.
    bool Write(const std::string& path, Message::Sink& sink, bool allowInput = false);

private:
    const Original& original_;
    SlgSettings settings_;
    Message::RecordingSink said_;
    Song song_{said_};
    Converter converter_{song_};
    std::string text_;
    std::string textPath_;
    bool read_ = false;
};

}  // namespace TextEdit
