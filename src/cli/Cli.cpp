#include "cli/Cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "platform/Tr.h"

namespace {

int UsageError(const std::string& text) {
    std::fputs(UsageText(text).c_str(), stderr);
    return 2;
}

SlgSettings SettingsOf(const CliOptions& options) {
    SlgSettings settings;
    settings.pNoComment = options.noComment;
    settings.pAppendTimeToEnd = options.endTime;
    settings.pCenterC = Utility::EqualsKeyword(options.centerC, "C4") ? 1 : 0;
    return settings;
}

}  // namespace

int RunCli(int argc, char** argv) {
    // The language of the run first, before any thread starts: the help, the usage errors and
    // every message are said in it. A --lang that names none is said in the locale's language.
    const LanguageAsked language = FindLanguage(argc, argv);
    Catalogue::Use(Language::Choose(language.choice.value_or(Language::Choice::Automatic)));
    if (language.given && !language.choice) return UsageError(LanguageError());

    CLI::App app{Tr(kCliDescription), "kadenzo-cli"};
    app.failure_message(
        [](const CLI::App*, const CLI::Error& e) { return UsageText(ParseErrorText(e)); });
    CliOptions options;
    DeclareOptions(app, options);
    try {
        app.parse(PrepareArguments(argc, argv));
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (const std::string error = ValidateOptions(options); !error.empty())
        return UsageError(error);

    FileIO::RemoveTemporariesOnSignals();
    ProgressBar bar(!options.quiet);
    CliSink sink(options.quiet, &bar);
    const CliRun run{options, SettingsOf(options), bar};
    // Each file's conversion stops by itself when memory runs out; whatever else runs out of it
    // ends the same way, never by an abort, and leaves no temporary file (the outputs being
    // written are dropped as the stack unwinds).
    try {
        if (options.info) return RunInfo(run, sink);
        if (options.list) return RunList(run, sink);
        if (options.edit) return RunEdit(run, sink);
        return RunConversions(run, sink);
    } catch (const std::bad_alloc&) {
        bar.Finish();
        sink.Show(Message::Kind::Stop, Tr("メモリが足りません。処理を中止します。"), {}, {});
        return 1;
    }
}
