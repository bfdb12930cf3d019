// The messages of the core and the command line in English and Japanese (GNU gettext): texts
// with values, the language chosen for the process, a conversion with a stop, a caution and a
// note under each locale and --lang, the help and the usage errors in the same language as the
// messages, and the catalogue found beside a moved installation. That every text has its English
// translation is the CTest catalogue_complete (scripts/catalogue.sh check).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CliSupport.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::CliTest;
using test::Slurp;

// Kana, CJK ideographs and full-width forms (in UTF-8: E3 80-83 xx, E4-E9 xx xx, EF BC-BF xx):
// a Japanese text.
bool HasJapanese(const std::string& text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const auto a = static_cast<uint8_t>(text[i]), b = static_cast<uint8_t>(text[i + 1]);
        if ((a == 0xE3 && b >= 0x80 && b <= 0x83) || (a >= 0xE4 && a <= 0xE9) ||
            (a == 0xEF && b >= 0xBC))
            return true;
    }
    return false;
}

// The process's texts in English for one test, and in Japanese again after it.
class InEnglish {
public:
    InEnglish() : found_(Catalogue::Use(Language::Code::English)) {}
    ~InEnglish() { Catalogue::Use(Language::Code::Japanese); }
    bool Found() const { return found_; }

private:
    bool found_;
};

TEST(Tr, ValuesFillTheTemplate) {
    EXPECT_EQ(TrDetail::Fill("%1「%2」は範囲外です。", {"音名", "G#10"}),
              "音名「G#10」は範囲外です。");
    // A value may come twice or in another order; one that holds "%1" stays as it is.
    EXPECT_EQ(TrDetail::Fill("%2 %1 %2", {"a", "b"}), "b a b");
    EXPECT_EQ(TrDetail::Fill("<%1>", {"%1%2"}), "<%1%2>");
    // What names no value stays: %0, %3 of two values, a lone % at the end.
    EXPECT_EQ(TrDetail::Fill("%0 %3 100%", {"a", "b"}), "%0 %3 100%");
    EXPECT_EQ(TrDetail::Value(int64_t(-480)).text, "-480");
    EXPECT_EQ(TrDetail::Value(size_t(65535)).text, "65535");
}

TEST(Tr, JapaneseIsTheTextAsWritten) {
    Catalogue::Use(Language::Code::Japanese);
    EXPECT_STREQ(Tr("中止"), "中止");
    EXPECT_EQ(Tr("読み込めるファイルは%1MBまでです。", 512), "読み込めるファイルは512MBまでです。");
    EXPECT_EQ(TrN("同じ警告が他に%1件ありました。", "同じ警告が他に%1件ありました。", 1, 1),
              "同じ警告が他に1件ありました。");
    // A text that is in no catalogue shows as written in either language.
    EXPECT_STREQ(Tr("カタログにない文"), "カタログにない文");
}

TEST(Tr, EnglishFromTheCatalogue) {
#ifdef KADENZO_NO_CATALOGUES
    GTEST_SKIP() << "built without the catalogues (KADENZO_CATALOGUES=OFF)";
#endif
    InEnglish english;
    ASSERT_TRUE(english.Found()) << Catalogue::Folder();
    EXPECT_STREQ(Tr("中止"), "Stop");
    EXPECT_EQ(Tr("読み込めるファイルは%1MBまでです。", 512), "Files of up to 512 MB can be read.");
    // The field's name is translated where the text is said.
    EXPECT_EQ(Tr("%1「%2」は範囲外です。", Tr("音名"), "G#10"),
              "Note name “G#10” is out of range.");
    EXPECT_EQ(TrN("同じ警告が他に%1件ありました。", "同じ警告が他に%1件ありました。", 1, 1),
              "There was 1 more of the same caution.");
    EXPECT_EQ(TrN("同じ警告が他に%1件ありました。", "同じ警告が他に%1件ありました。", 27, 27),
              "There were 27 more of the same cautions.");
    EXPECT_STREQ(Tr("カタログにない文"), "カタログにない文");
}

// The program's LANGUAGE is for the C library; the automatic choice still reads the user's.
TEST(Tr, UsersLanguageIsKept) {
    const char* before = std::getenv("LANGUAGE");
    const std::string previous = before ? before : "";
    ::unsetenv(Language::kUserLanguageVariable);
    ::setenv("LANGUAGE", "fr:en", 1);
    Catalogue::Use(Language::Code::English);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "en");
    EXPECT_EQ(Language::FromEnvironment().language, "fr:en");
    Catalogue::Use(Language::Code::Japanese);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "ja");
    EXPECT_EQ(Language::FromEnvironment().language, "fr:en");
    // A LANGUAGE set afterwards by someone else is theirs.
    ::setenv("LANGUAGE", "de", 1);
    EXPECT_EQ(Language::FromEnvironment().language, "de");
    ::unsetenv(Language::kUserLanguageVariable);
    ::setenv("LANGUAGE", previous.c_str(), 1);
    Catalogue::Use(Language::Code::Japanese);
}

// Batches say their messages from several threads at once: each gets its own text whole.
TEST(Tr, ThreadsLookUpAtOnce) {
#ifdef KADENZO_NO_CATALOGUES
    GTEST_SKIP() << "built without the catalogues (KADENZO_CATALOGUES=OFF)";
#endif
    InEnglish english;
    ASSERT_TRUE(english.Found());
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                if (Tr("不正な音名「%1」があります。読み飛ばします。", i) !=
                    "Invalid note name “" + std::to_string(i) + "”. Skipped.")
                    ++wrong[t];
                if (std::string(Tr("警告")) != "Caution") ++wrong[t];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

// ---------------------------------------------------------------- the command line

using CliLanguageTest = CliTest;

struct LanguageCase {
    const char* environment;  // the locale's variables
    const char* lang;         // --lang, or empty
    bool english;
};

void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << "env -i " << c.environment << (*c.lang ? " --lang " : "") << c.lang;
}

class CliInEachLanguage : public CliLanguageTest,
                          public testing::WithParamInterface<LanguageCase> {};

// A batch with a stop (a file that is no song), a caution and a plain note (an unknown chunk),
// and a note of the options (no XF style message to convert); the places, the file names and
// the exit status are the same in both languages.
TEST_P(CliInEachLanguage, StopCautionAndNote) {
#ifdef KADENZO_NO_CATALOGUES
    if (GetParam().english) GTEST_SKIP() << "built without the catalogues";
#endif
    std::ofstream(dir_ / "junk.mid") << "not a song";
    const std::string song = Slurp(examples_ / "song.mid");
    std::ofstream(dir_ / "chunk.mid", std::ios::binary)
        << song + "ABCD" + std::string("\0\0\0\1x", 5);
    std::string args = "--xf-text -f 0 -t slg -j 1 -d " + Temp("out") + " " + Temp("junk.mid") +
                       " " + Temp("chunk.mid");
    if (*GetParam().lang) args = std::string("--lang ") + GetParam().lang + " " + args;
    const CliRun run = CliIn(GetParam().environment, args);
    EXPECT_EQ(run.status, 1);
    const std::string at = " (byte " + std::to_string(song.size()) + ")";
    const std::string junk = Temp("junk.mid"), chunk = Temp("chunk.mid");
    if (GetParam().english) {
        EXPECT_EQ(run.err,
                  "Stop: " + junk + ": This file is neither an SMF nor an SLG document.\n" +
                      "Caution: " + chunk + ": Found an unknown chunk. The chunk is skipped." + at +
                      "\nNote: " + chunk + ": ABCD" + at + "\nNote: " + chunk +
                      ": There are no XF style messages. No style messages are converted.\n" +
                      "1 converted, 1 stopped, 1 with cautions\n");
        EXPECT_FALSE(HasJapanese(run.err));
    } else {
        // Exactly the lines of the Japanese texts as written.
        EXPECT_EQ(run.err, "中止: " + junk + ": このファイルはSMF或いはSLGではありません。\n" +
                               "警告: " + chunk +
                               ": 不明なチャンクが見つかりました。 このチャンクをスキップします。" +
                               at + "\n注意: " + chunk + ": ABCD" + at + "\n注意: " + chunk +
                               ": XFのスタイルメッセージがありません。 "
                               "スタイルメッセージの変換は行いません。\n" +
                               "変換 1、中止 1、警告あり 1\n");
    }
    EXPECT_TRUE(fs::exists(dir_ / "out" / "chunk.SLG"));
}

// The help and a usage error are in the language of the messages.
TEST_P(CliInEachLanguage, HelpAndUsageErrors) {
#ifdef KADENZO_NO_CATALOGUES
    if (GetParam().english) GTEST_SKIP() << "built without the catalogues";
#endif
    const std::string lang = *GetParam().lang ? std::string("--lang=") + GetParam().lang : "";
    const CliRun help = CliIn(GetParam().environment, lang + " --help");
    EXPECT_EQ(help.status, 0);
    const CliRun none = CliIn(GetParam().environment, lang);
    EXPECT_EQ(none.status, 2);
    const CliRun extra = CliIn(GetParam().environment, lang + " --bogus a -o b");
    EXPECT_EQ(extra.status, 2);
    const CliRun format = CliIn(GetParam().environment, lang + " -f 3 a -o b");
    EXPECT_EQ(format.status, 2);
    if (GetParam().english) {
        EXPECT_NE(help.out.find("Usage: kadenzo-cli [OPTIONS] [INPUT...]"), std::string::npos);
        EXPECT_NE(help.out.find("convert one file (\"-\": standard input or output)"),
                  std::string::npos);
        EXPECT_NE(help.out.find("--lang ja|en|auto"), std::string::npos);
        EXPECT_FALSE(HasJapanese(help.out)) << help.out;
        EXPECT_EQ(none.err,
                  "kadenzo-cli: no input file given\n"
                  "Run with --help for more information.\n");
        EXPECT_EQ(extra.err,
                  "kadenzo-cli: The following argument was not expected: --bogus\n"
                  "Run with --help for more information.\n");
        EXPECT_EQ(format.err,
                  "kadenzo-cli: --format: 3 is not one of 0, 1\n"
                  "Run with --help for more information.\n");
    } else {
        EXPECT_NE(help.out.find("使い方: kadenzo-cli [OPTIONS] [INPUT...]"), std::string::npos);
        EXPECT_NE(help.out.find("1つのファイルを変換"), std::string::npos);
        EXPECT_NE(help.out.find("--lang ja|en|auto"), std::string::npos);
        EXPECT_EQ(help.out.find("Print this help"), std::string::npos) << help.out;
        EXPECT_EQ(none.err,
                  "kadenzo-cli: 入力ファイルがありません。\n"
                  "詳しくは --help を付けて実行してください。\n");
        EXPECT_EQ(extra.err,
                  "kadenzo-cli: 次の引数は使えません: --bogus\n"
                  "詳しくは --help を付けて実行してください。\n");
        EXPECT_EQ(format.err,
                  "kadenzo-cli: --format: 「3」は使えません。0、1 のどれかを指定してください。\n"
                  "詳しくは --help を付けて実行してください。\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CliInEachLanguage,
    testing::Values(
        // English on a system that has no English locale: the catalogue is read all the same.
        LanguageCase{"LANG=en_US.UTF-8", "", true}, LanguageCase{"LANG=de_DE.UTF-8", "", true},
        LanguageCase{"LANG=ja_JP.UTF-8", "", false}, LanguageCase{"LANG=C.UTF-8", "", false},
        LanguageCase{"", "", false}, LanguageCase{"LC_ALL=C LANGUAGE=en", "", false},
        LanguageCase{"LANG=ja_JP.UTF-8", "en", true}, LanguageCase{"LANG=en_US.UTF-8", "ja", false},
        LanguageCase{"LANG=en_US.UTF-8", "auto", true}, LanguageCase{"LANG=C", "EN", true}),
    [](const testing::TestParamInfo<LanguageCase>& info) {
        std::string name = std::string(info.param.environment) + "_" + info.param.lang;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name + std::to_string(info.index);
    });

// A --lang that names no language is a usage error, said in the locale's language.
TEST_F(CliLanguageTest, UnknownLanguageIsAUsageError) {
    CliRun run = CliIn("LANG=ja_JP.UTF-8", "--lang de " + Example("song.mid") + " -o x.slg");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "kadenzo-cli: --lang: 言語は ja、en または auto で指定してください。\n"
              "詳しくは --help を付けて実行してください。\n");
#ifndef KADENZO_NO_CATALOGUES
    run = CliIn("LANG=en_US.UTF-8", "--lang=japanese --help");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "kadenzo-cli: --lang: give the language as ja, en or auto\n"
              "Run with --help for more information.\n");
#endif
    // Without its value it is the option parser's error.
    run = CliIn("LANG=C", "x.mid -o y.slg --lang");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "kadenzo-cli: --lang に値がありません。\n"
              "詳しくは --help を付けて実行してください。\n");
}

// --info's labels, and the names of standard input, in the language of the run.
TEST_F(CliLanguageTest, InfoLabels) {
#ifdef KADENZO_NO_CATALOGUES
    GTEST_SKIP() << "built without the catalogues";
#endif
    const CliRun english = CliIn("LANG=en_US.UTF-8", "--info -", Example("song.mid"));
    EXPECT_EQ(english.status, 0);
    EXPECT_NE(english.out.find("Song: standard input\nFile type: SMF\nSMF format: 1\n"),
              std::string::npos)
        << english.out;
    EXPECT_NE(english.out.find("XFIH chunk: none\n"), std::string::npos);
    EXPECT_FALSE(HasJapanese(english.out));
    const CliRun japanese = CliIn("LANG=ja_JP.UTF-8", "--info -", Example("song.mid"));
    EXPECT_NE(japanese.out.find("曲名: 標準入力\nファイルフォーマット: SMF\n"), std::string::npos);
}

// Installed anywhere, the program finds the catalogue under ../share/locale beside itself.
TEST_F(CliLanguageTest, CatalogueBesideAMovedInstallation) {
#ifdef KADENZO_NO_CATALOGUES
    GTEST_SKIP() << "built without the catalogues";
#endif
    const fs::path built = fs::path(KADENZO_CLI_PATH).parent_path() / "locale";
    const fs::path root = dir_ / "moved";
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/locale/en/LC_MESSAGES");
    fs::copy_file(KADENZO_CLI_PATH, root / "bin/kadenzo-cli");
    fs::copy_file(built / "en/LC_MESSAGES/kadenzo.mo",
                  root / "share/locale/en/LC_MESSAGES/kadenzo.mo");
    const CliRun run = Run("env -i LANG=en_US.UTF-8 " + (root / "bin/kadenzo-cli").string(),
                           Temp("none.mid") + " -o " + Temp("x.slg"), "/dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Stop: " + Temp("none.mid") + ": Cannot open the file. The file does not exist.\n");
}

}  // namespace
