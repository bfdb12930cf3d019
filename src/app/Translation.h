// The language of the window: its own texts from the translations compiled into the program,
// and Qt's own texts (file dialogs, the overwrite question) in the same language. Japanese is
// the language the texts are written in; a text without a translation shows in Japanese.
#pragma once

#include <QString>
#include <optional>

#include "platform/Language.h"

namespace Gui::Translation {

// The language of this run: the one asked for on the command line, else the one chosen in the
// window (kept between runs), else the locale's.
Language::Code AtStart(std::optional<Language::Choice> asked = std::nullopt);

// Puts the window's texts and Qt's own in language, in place of those put before, and makes the
// default locale (numbers in texts) follow it. Windows made afterwards show it. The core's
// messages (GNU gettext's catalogue) follow too: called once at the start, before the song's
// thread says anything.
void Install(Language::Code language);
Language::Code Installed();

// A text of the window in language, without installing anything (also before the application
// object exists, as for --help).
QString Text(Language::Code language, const char* context, const char* source);

}  // namespace Gui::Translation
