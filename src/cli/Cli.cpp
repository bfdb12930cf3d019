#include "cli/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "vocabulary/MusicNote.h"

namespace {

int UsageError(const std::string& text) {
    std::fprintf(stderr, "kadenzo-cli: %s\nRun with --help for more information.\n", text.c_str());
    return 2;
}

void ApplySettings(const CliOptions& options) {
    InitializeApplication();
    Parametor::pNoComment = options.noComment;
    Parametor::pAppendTimeToEnd = options.endTime;
    MusicNote::pCenterC = Utility::EqualsKeyword(options.centerC, "C4") ? 1 : 0;
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{kCliDescription, "kadenzo-cli"};
    CliOptions options;
    DeclareOptions(app, options);
    try {
        app.parse(PrepareArguments(argc, argv));
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (const std::string error = ValidateOptions(options); !error.empty())
        return UsageError(error);

    ApplySettings(options);
    FileIO::RemoveTemporariesOnSignals();
    ProgressBar::Enable(!options.quiet);
    CliSink sink(options.quiet);
    Message::ScopedSink scoped(sink);
    // Each file's conversion stops by itself when memory runs out; whatever else runs out of it
    // ends the same way, never by an abort, and leaves no temporary file (the outputs being
    // written are dropped as the stack unwinds).
    try {
        if (options.info) return RunInfo(options, sink);
        if (options.list) return RunList(options, sink);
        return RunConversions(options, sink);
    } catch (const std::bad_alloc&) {
        ProgressBar::Finish();
        Message::OutOfMemory();
        return 1;
    }
}
