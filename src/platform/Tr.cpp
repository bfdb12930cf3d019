#include "platform/Tr.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifndef KADENZO_LOCALE_DIR
#define KADENZO_LOCALE_DIR "/usr/share/locale"
#endif

namespace {

// Whether the program has chosen a language (Catalogue::Use, which names the catalogue's
// character set). The library never does: inside a program of any locale its texts stay as
// written, and only the program's own choice can make them English.
bool Chosen() {
    return bind_textdomain_codeset(Catalogue::kDomain, nullptr) != nullptr;
}

}  // namespace

const char* Tr(const char* text) {
    // The empty text names the catalogue's header in gettext.
    if (text == nullptr || *text == '\0' || !Chosen()) return text;
    return dgettext(Catalogue::kDomain, text);
}

namespace TrDetail {

std::string Fill(std::string_view pattern, std::initializer_list<Value> values) {
    std::string out;
    out.reserve(pattern.size() + 16 * values.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += (values.begin() + n)->text;
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

const char* Plural(const char* text, const char* plural, uint64_t count) {
    if (!Chosen()) return count == 1 ? text : plural;
    return dngettext(Catalogue::kDomain, text, plural, static_cast<unsigned long>(count));
}

}  // namespace TrDetail

namespace Catalogue {

namespace {

namespace fs = std::filesystem;

bool HasCatalogue(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / "en" / "LC_MESSAGES" / (std::string(kDomain) + ".mo"),
                               error);
}

// The locale names under which the C library reads LANGUAGE: any but C and POSIX. C.UTF-8 is
// built into the C library (2.35 and later); the others are tried where it is not.
bool MessagesFollowLanguage() {
    const char* current = std::setlocale(LC_MESSAGES, nullptr);
    if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)
        return true;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_GB.UTF-8"})
        if (std::setlocale(LC_MESSAGES, name)) return true;
    return false;
}

}  // namespace

std::string Folder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path folder = program.parent_path();
        for (const fs::path& candidate :
             {folder.parent_path() / "share" / "locale", folder / "locale"})
            if (HasCatalogue(candidate)) return candidate.lexically_normal().string();
    }
    return KADENZO_LOCALE_DIR;
}

bool Use(Language::Code language, const std::string& folder) {
    const std::string where = folder.empty() ? Folder() : folder;
    bindtextdomain(kDomain, where.c_str());
    // The texts in UTF-8 whatever the locale's character set (which is ASCII in the C locale).
    bind_textdomain_codeset(kDomain, "UTF-8");
    // The user's LANGUAGE is kept before the first change, for the language's automatic choice
    // (Language::FromEnvironment), in this process and in those it starts.
    if (!std::getenv(Language::kUserLanguageVariable)) {
        const char* user = std::getenv("LANGUAGE");
        ::setenv(Language::kUserLanguageVariable, user ? user : "", 1);
    }
    bool found = true;
    if (language == Language::Code::English) {
        found = MessagesFollowLanguage() && HasCatalogue(where);
        ::setenv("LANGUAGE", "en", 1);
    } else {
        // No catalogue is looked for: "ja" has none, and a LANGUAGE list of the session
        // ("de:en") must not find the English one.
        ::setenv("LANGUAGE", "ja", 1);
    }
    // The C library keeps the texts it has looked up; a new domain call makes it look again.
    const char* current = textdomain(nullptr);
    textdomain(current);
    return found;
}

}  // namespace Catalogue
