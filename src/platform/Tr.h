// The program's own texts in the language of the run, through GNU gettext's message catalogues
// (po/*.po, compiled into LOCALE/LANG/LC_MESSAGES/kadenzo.mo). The texts are written in Japanese
// and are the catalogue's source texts: a text without a translation, every text of a run in
// Japanese, and every text of a process that chose no language (Catalogue::Use; the library
// chooses none) shows as written. xgettext finds the texts by the names Tr, TrN and TrNoop.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Language.h"

// A text in the language of the run. text is a string literal (or a text marked with TrNoop);
// the text given back lives as long as the process.
const char* Tr(const char* text);

// Marks a text for the catalogue where it is written, for a Tr where it is said (a text kept in
// a constant or passed on as a name).
#define TrNoop(text) text

namespace TrDetail {

// One value of a formatted text: a text, or a whole number written in decimal.
struct Value {
    std::string text;
    Value(std::string_view t) : text(t) {}
    Value(const char* t) : text(t) {}
    Value(const std::string& t) : text(t) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T number)
        : text(std::to_string(number)) {}
};

// The template with %1 ... %9 replaced by the values, in one pass (a value's own "%1" stays).
std::string Fill(std::string_view pattern, std::initializer_list<Value> values);

// dngettext of the program's catalogue.
const char* Plural(const char* text, const char* plural, uint64_t count);

}  // namespace TrDetail

// A text with values: the template is translated, then %1, %2 ... are replaced by the values, so
// that the catalogue holds one entry per template and a translation may put the values in
// another order.
template <class... Values>
requires(sizeof...(Values) > 0) std::string Tr(const char* text, const Values&... values) {
    return TrDetail::Fill(Tr(text), {TrDetail::Value(values)...});
}

// A text with a count that chooses the form (English "1 caution", "2 cautions"; Japanese has one
// form, so text and plural are the same Japanese text); then as Tr with values.
template <class... Values>
std::string TrN(const char* text, const char* plural, uint64_t count, const Values&... values) {
    return TrDetail::Fill(TrDetail::Plural(text, plural, count), {TrDetail::Value(values)...});
}

namespace Catalogue {

// The catalogues' name: kadenzo.mo.
inline constexpr char kDomain[] = "kadenzo";

// Puts the texts of the process in language: once, before any thread that says a text starts
// (gettext's choice is the C library's, for the whole process), and after anything that sets the
// process's locale (as Qt's application object does). English is found whatever locales the
// system has: the messages' locale becomes C.UTF-8 where it was C, and LANGUAGE names "en" (or
// "ja", so that a list of the session's languages finds no English); the user's LANGUAGE is kept
// in Language::kUserLanguageVariable. Programs started later inherit both. folder holds the
// catalogues (folder/en/LC_MESSAGES/kadenzo.mo); empty: Folder(). False when English was asked for
// and its catalogue is not there: the texts then show in Japanese.
bool Use(Language::Code language, const std::string& folder = {});

// Where the catalogues are: beside the program installed (../share/locale from the program's
// own path, wherever the installation was moved), in the build folder (locale/ beside the
// program), else the folder of the installation it was built for.
std::string Folder();

}  // namespace Catalogue
