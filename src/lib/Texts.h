// The library's message texts in the language the program chose, and their codes, without
// touching the process: the core says its texts as written (Japanese; the library never chooses a
// language for gettext, which is the process's), and each message is matched here against the
// core's texts (the templates with their %1, %2 ... values) to find its code, and put in English
// through the library's own copy of the English catalogue (po/en.po, compiled into the library).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kadenzo/kadenzo.h"
#include "platform/Platform.h"

namespace kadenzo::detail {

// One text of the core's messages, as written in the sources (the catalogue's msgid).
struct TextEntry {
    const char* japanese;
    // The message's code when the text stands as a message's text; nullptr for a text that only
    // explains or fills another (an explanation, a field's name, a title).
    const char* code;
    // Where one text has several codes: the explanation (its msgid) this code goes with;
    // nullptr: any.
    const char* explanation = nullptr;
};

// The core's texts, every one of them, in the order they are matched (tests/lib checks the table
// against po/kadenzo.pot): src/lib/MessageCodes.cpp, the one place codes are given.
std::span<const TextEntry> CoreTexts();

// The code of a message: its text matched against the table (with its explanation where the
// table asks for it); "detail" for a plain message, "other" for a text not in the table.
std::string CodeOf(::Message::Kind kind, const std::string& text, const std::string& explanation);

// A text of the core in English: the text itself (when the table has it), a template of the
// table filled with its values (each in English in turn), or a text of the table followed by
// " (" and a system's reason; anything else (a system's reason, a name) as it is. The Japanese
// text where the library has no English catalogue or the catalogue has no translation.
std::string English(const std::string& text);

// The text of a message kind in a language ("中止" / "Stop" ...; "" for a plain message).
std::string_view KindText(MessageKind kind, Language language);

// The language of texts now: the one chosen, or the locale's.
Language CurrentLanguage();

// The English catalogue compiled into the library (a GNU .mo file; empty without catalogues).
extern const unsigned char kEnglishCatalogue[];
extern const size_t kEnglishCatalogueSize;

}  // namespace kadenzo::detail
