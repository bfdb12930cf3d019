/*
 * Reads the locale's variables from the environment and picks which of the two languages the
 * program's texts use. FromEnvironment gathers views of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
 * into a Locale, taking the user's saved LANGUAGE back when the program has set its own.
 * FromLocale then picks from those views, and Choose consults it only for the automatic choice.
 * ParseChoice and the Name functions turn choices into text and back.
 */
#include "platform/Language.h"

#include <cstdlib>
#include <string>

namespace Language {

namespace {

// Unset gives an empty view, so callers test empty() rather than null.
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The language part of a locale name: "ja" of "ja_JP.UTF-8", "C" of "C.UTF-8".
std::string_view LanguagePart(std::string_view name) {
    // With no separator, npos makes substr keep the whole name: "en" gives "en".
    return name.substr(0, name.find_first_of("_.@"));
}

bool IsPlain(std::string_view name) {
    const std::string_view part = LanguagePart(name);
    return part == "C" || part == "POSIX";
}

bool IsJapanese(std::string_view name) {
    const std::string_view part = LanguagePart(name);
    // "japanese" is the C library's alias of ja_JP.eucJP.
    return part == "ja" || part == "japanese";
}

// Only ASCII letters change, so "JA" matches "ja" and other bytes pass through untouched.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

Locale FromEnvironment() {
    std::string_view language = Variable("LANGUAGE");
    // While LANGUAGE is still the one the program put, the user's is the one kept.
    const char* kept = std::getenv(kUserLanguageVariable);
    // Only exactly "en" or "ja" counts as the program's own value; "en_GB" stays the user's.
    if (kept && (language == "en" || language == "ja")) language = kept;
    return {language, Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

Code FromLocale(const Locale& locale) {
    std::string_view messages = locale.lcAll;
    if (messages.empty()) messages = locale.lcMessages;
    if (messages.empty()) messages = locale.lang;
    // Tested before LANGUAGE, so LANGUAGE is consulted only under a locale that is neither empty
    // nor plain.
    if (messages.empty() || IsPlain(messages)) return Code::Japanese;
    // The first language of the list that names one (":en" starts with an empty entry).
    std::string_view list = locale.language;
    // "::fr:ja" skips the two empty entries and takes "fr", giving English; a list of only colons
    // leaves the locale's own name in messages.
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view first = list.substr(0, colon);
        if (!first.empty()) {
            messages = first;
            break;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    // An entry of "C" in LANGUAGE also gives Japanese.
    return IsJapanese(messages) || IsPlain(messages) ? Code::Japanese : Code::English;
}

Code Choose(Choice choice, const Locale& locale) {
    switch (choice) {
        case Choice::Japanese:
            return Code::Japanese;
        case Choice::English:
            return Code::English;
        case Choice::Automatic:
            break;
    }
    return FromLocale(locale);
}

Code Choose(Choice choice) {
    return Choose(choice, FromEnvironment());
}

std::optional<Choice> ParseChoice(std::string_view text) {
    const std::string name = Lower(text);
    if (name == "auto") return Choice::Automatic;
    if (name == "ja") return Choice::Japanese;
    if (name == "en") return Choice::English;
    return std::nullopt;
}

std::string_view Name(Choice choice) {
    switch (choice) {
        case Choice::Japanese:
            return "ja";
        case Choice::English:
            return "en";
        case Choice::Automatic:
            break;
    }
    return "auto";
}

std::string_view Name(Code code) {
    return code == Code::Japanese ? "ja" : "en";
}

}  // namespace Language
