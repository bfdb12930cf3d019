// The language of the program's own texts, from the locale's variables and the user's choice.
#include <gtest/gtest.h>

#include "platform/Language.h"

namespace {

using Language::Choice;
using Language::Code;

struct LocaleCase {
    const char* what;
    Language::Locale locale;
    Code expected;
};

// Each LocaleCase becomes its own test instance; going by the row labels, the four locale strings
// are LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in that order.
class LanguageFromLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageFromLocale, Chooses) {
    // The label is streamed so that a failing row names itself.
    EXPECT_EQ(Language::FromLocale(GetParam().locale), GetParam().expected) << GetParam().what;
}

constexpr Code ja = Code::Japanese;
constexpr Code en = Code::English;

// Unset, C and POSIX locales give Japanese, and so do only "ja" and the alias "japanese": "jv_ID"
// reads English. LC_ALL wins over LC_MESSAGES, which wins over LANG. LANGUAGE's first non-empty
// entry wins over all three, unless the locale is C or nothing else is set. ":" holds no entry and
// falls through to LANG.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFromLocale,
    testing::Values(
        LocaleCase{"nothing set", {}, ja}, LocaleCase{"C", {"", "", "", "C"}, ja},
        LocaleCase{"C.UTF-8", {"", "", "", "C.UTF-8"}, ja},
        LocaleCase{"POSIX", {"", "", "", "POSIX"}, ja},
        LocaleCase{"Japanese", {"", "", "", "ja_JP.UTF-8"}, ja},
        LocaleCase{"Japanese without a territory", {"", "", "", "ja"}, ja},
        LocaleCase{"the alias japanese", {"", "", "", "japanese"}, ja},
        LocaleCase{"English", {"", "", "", "en_US.UTF-8"}, en},
        LocaleCase{"German reads English", {"", "", "", "de_DE.UTF-8"}, en},
        LocaleCase{"a language that only starts like ja", {"", "", "", "jv_ID.UTF-8"}, en},
        LocaleCase{"LC_MESSAGES before LANG", {"", "", "en_GB.UTF-8", "ja_JP.UTF-8"}, en},
        LocaleCase{"LC_ALL before LC_MESSAGES", {"", "ja_JP.UTF-8", "en_GB.UTF-8", ""}, ja},
        LocaleCase{"LC_ALL=C before LANG", {"", "C.UTF-8", "", "en_US.UTF-8"}, ja},
        LocaleCase{"LANGUAGE before the locale", {"ja", "", "", "en_US.UTF-8"}, ja},
        LocaleCase{"LANGUAGE's first entry counts", {"en_GB:ja", "", "", "ja_JP.UTF-8"}, en},
        LocaleCase{"LANGUAGE's empty entries are skipped", {"::ja_JP:en", "", "", "de_DE"}, ja},
        LocaleCase{"LANGUAGE without an entry", {":", "", "", "en_US.UTF-8"}, en},
        // A script run under LC_ALL=C in a session that sets LANGUAGE keeps the Japanese texts.
        LocaleCase{"LANGUAGE is not read in the C locale", {"en_US:en", "C", "", "en_US"}, ja},
        LocaleCase{"LANGUAGE is not read when nothing else is set", {"en", "", "", ""}, ja}));

// Automatic follows the locale; an explicit choice wins over it.
TEST(Language, ChoiceOverridesTheLocale) {
    const Language::Locale english{"", "", "", "en_US.UTF-8"};
    const Language::Locale japanese{"", "", "", "ja_JP.UTF-8"};
    EXPECT_EQ(Language::Choose(Choice::Automatic, english), en);
    EXPECT_EQ(Language::Choose(Choice::Automatic, japanese), ja);
    EXPECT_EQ(Language::Choose(Choice::Japanese, english), ja);
    EXPECT_EQ(Language::Choose(Choice::English, japanese), en);
}

TEST(Language, ChoiceNamesReadBack) {
    // Name and ParseChoice must round-trip every choice.
    for (Choice choice : {Choice::Automatic, Choice::Japanese, Choice::English})
        EXPECT_EQ(Language::ParseChoice(Language::Name(choice)), choice);
    // Upper case is accepted.
    EXPECT_EQ(Language::ParseChoice("EN"), Choice::English);
    // Anything else, whether a longer word, a locale form or leading space, is refused as an empty
    // optional.
    for (const char* bad : {"", "english", "jp", "de", "ja_JP", " en"})
        EXPECT_FALSE(Language::ParseChoice(bad).has_value()) << bad;
}

}  // namespace
