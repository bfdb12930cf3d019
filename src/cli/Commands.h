// The command line's commands: --info, --list and the conversion of one or more files.
#pragma once

#include <string>

#include "cli/CliMessages.h"
#include "cli/CliOptions.h"

class Converter;

// Reads an input ("-": standard input) into the song, with the progress bar for a large one.
bool ReadInput(Converter& converter, const std::string& input, CliSink& sink);

// Writes text to standard output; a failed write is a stop message with the system's reason.
// Returns the exit status: 0, or 1 when it failed.
int WriteStandardOutput(const std::string& text, CliSink& sink);

int RunInfo(const CliOptions& options, CliSink& sink);
int RunList(const CliOptions& options, CliSink& sink);
int RunConversions(const CliOptions& options, CliSink& sink);
