// The language of the program's own texts: Japanese, the language they are written in, or
// English; one choice for every front end: from the locale, unless the user asks for one.
#pragma once

#include <optional>
#include <string_view>

namespace Language {

enum class Code { Japanese, English };

// What a user may ask for: the locale's language, or one of the two.
enum class Choice { Automatic, Japanese, English };

// The locale's variables as the C library reads them for messages (empty when unset).
struct Locale {
    std::string_view language;    // LANGUAGE: a list of languages, "en_GB:en"
    std::string_view lcAll;       // LC_ALL
    std::string_view lcMessages;  // LC_MESSAGES
    std::string_view lang;        // LANG
};

// The variables of this process's environment (valid while the environment is not changed).
// LANGUAGE is the user's: where the program has put its own ("en" or "ja") for the C library's
// catalogues (Catalogue::Use), the user's is kept in KADENZO_USER_LANGUAGE and read from there.
Locale FromEnvironment();
inline constexpr char kUserLanguageVariable[] = "KADENZO_USER_LANGUAGE";

// Japanese when the locale's language is Japanese, in the C and POSIX locales and when nothing
// is set; English for every other language. The locale for messages is the first set of LC_ALL,
// LC_MESSAGES and LANG; where it is not C or POSIX, the first entry of LANGUAGE comes before it
// (as the C library's message catalogues do: a script run under LC_ALL=C keeps the Japanese
// texts even in a session that sets LANGUAGE).
Code FromLocale(const Locale& locale);

// The language of a choice: Automatic follows the locale.
Code Choose(Choice choice, const Locale& locale);
Code Choose(Choice choice);

// "auto", "ja" and "en" (any letter case, as on a command line or in the settings); nothing
// for any other text.
std::optional<Choice> ParseChoice(std::string_view text);
// The name ParseChoice reads back ("auto", "ja", "en").
std::string_view Name(Choice choice);
// "ja" or "en".
std::string_view Name(Code code);

}  // namespace Language
