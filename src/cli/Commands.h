// The command line's commands: --info, --list and the conversion of one or more files.
#pragma once

#include <string>

#include "cli/CliMessages.h"
#include "cli/CliOptions.h"
#include "model/SlgSettings.h"

class Converter;

// What every command of a run is given: the options, the SLG settings they make, and the one
// progress bar of the run.
struct CliRun {
    const CliOptions& options;
    SlgSettings settings;
    ProgressBar& bar;
    // Threads that read and write the tracks of one large song besides its reading thread.
    int trackThreads = 1;
};

// Reads an input ("-": standard input) into the converter's song, with the progress bar for a
// large one.
bool ReadInput(Converter& converter, const std::string& input, CliSink& sink, const CliRun& run);

// Writes text to standard output; a failed write is a stop message with the system's reason.
// Returns the exit status: 0, or 1 when it failed.
int WriteStandardOutput(const std::string& text, CliSink& sink);

int RunInfo(const CliRun& run, CliSink& sink);
int RunList(const CliRun& run, CliSink& sink);
int RunConversions(const CliRun& run, CliSink& sink);
// kadenzo-cli edit SONG: the song edited as SLG text in the user's editor, and written back.
int RunEdit(const CliRun& run, CliSink& sink);
