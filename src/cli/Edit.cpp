// kadenzo-cli edit SONG: the song as SLG text in the user's editor, read back when the editor
// ends, and written over the song (after a backup) once it reads without a message or the user
// says so. The original is never touched before that, and an abandoned session leaves it as it
// was.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/Commands.h"
#include "model/TextEdit.h"
#include "model/Utility.h"
#include "platform/FileIO.h"

namespace {

// ---------------------------------------------------------------- the editor

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// VISUAL, then EDITOR, then Debian's choice of editor.
std::string EditorCommand() {
    for (const char* name : {"VISUAL", "EDITOR"})
        if (const std::string value = Environment(name);
            value.find_first_not_of(" \t") != std::string::npos)
            return value;
    return "sensible-editor";
}

std::string FirstWord(const std::string& command) {
    const size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return command.substr(start, command.find_first_of(" \t", start) - start);
}

// A program found on PATH, with its links followed ("editor" is Debian's link to the editor
// chosen for the system).
std::string Resolve(const std::string& program) {
    std::string found;
    if (program.find('/') != std::string::npos) {
        found = program;
    } else {
        std::istringstream path(Environment("PATH"));
        for (std::string dir; std::getline(path, dir, ':') && found.empty();)
            if (::access(((dir.empty() ? "." : dir) + "/" + program).c_str(), X_OK) == 0)
                found = (dir.empty() ? "." : dir) + "/" + program;
    }
    if (found.empty()) return program;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(found, error);
    return error ? found : real.string();
}

// Whether the editor takes "+LINE" before the file to open it at that line: the editors of the
// vi, Emacs and nano families and their kin do. Debian's sensible-editor runs the editor the user
// chose for it, or the system's.
bool TakesLineArgument(const std::string& command) {
    std::string program = FirstWord(command);
    if (FileIO::DisplayName(program) == "sensible-editor") {
        program = "editor";
        std::ifstream chosen(Environment("HOME") + "/.selected_editor");
        for (std::string line; std::getline(chosen, line);)
            if (line.starts_with("SELECTED_EDITOR="))
                program = FirstWord(line.substr(16) == "\"\"" ? "editor" : line.substr(16));
        if (!program.empty() && program.front() == '"') program.erase(0, 1);
        if (!program.empty() && program.back() == '"') program.pop_back();
    }
    static constexpr const char* kTakesLine[] = {
        "vi",   "vim",   "vim.basic", "vim.tiny", "vim.nox", "vim.gtk3", "gvim",
        "nvim", "view",  "nano",      "rnano",    "pico",    "emacs",    "emacsclient",
        "jed",  "joe",   "jmacs",     "jstar",    "jpico",   "jove",     "mcedit",
        "mg",   "micro", "ne",        "kak",      "vis",     "zile",     "gedit"};
    for (const std::string& name :
         {FileIO::DisplayName(program), FileIO::DisplayName(Resolve(program))})
        for (const char* known : kTakesLine)
            if (name == known) return true;
    return false;
}

// The signals a terminal sends the editor's whole process group (Ctrl+C, Ctrl+\): the editor
// takes them, this program waits on.
constexpr int kTerminalSignals[] = {SIGINT, SIGQUIT};

// Runs the editor on file, at line when it is over 0; its exit status as a shell gives it (127:
// it could not be started, 128 and the signal's number: a signal ended it). The file goes to
// the editor as an argument of its own: only the user's editor command is read by the shell, as
// editors' variables are meant to be.
int RunEditor(const std::string& command, const std::string& file, int64_t line) {
    const std::string script = command + " \"$@\"";
    const std::string at = "+" + std::to_string(line);
    std::vector<const char*> argv{"sh", "-c", script.c_str(), command.c_str()};
    if (line > 0) argv.push_back(at.c_str());
    argv.push_back(file.c_str());
    argv.push_back(nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous[2];
    for (int i = 0; i < 2; ++i)
        ::sigaction(kTerminalSignals[i], &ignore, &previous[i]);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; i < 2; ++i)
            ::sigaction(kTerminalSignals[i], &previous[i], nullptr);
        ::execv("/bin/sh", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    int status = 127;
    if (pid > 0) {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    for (int i = 0; i < 2; ++i)
        ::sigaction(kTerminalSignals[i], &previous[i], nullptr);
    return status;
}

// ---------------------------------------------------------------- the user's answer

enum class Answer { Edit, Write, Abandon };

// A handler that does nothing: Ctrl+C at the question interrupts the read, which abandons.
void Interrupted(int) {}

// Asks on standard error and reads the answer from the terminal; the end of the input or Ctrl+C
// abandons.
Answer Ask(bool mayWrite) {
    struct sigaction interrupted {};
    interrupted.sa_handler = Interrupted;
    struct sigaction previous {};
    ::sigaction(SIGINT, &interrupted, &previous);
    Answer answer = Answer::Abandon;
    for (;;) {
        std::fputs(mayWrite ? Tr("e: もう一度編集する、w: このまま書き出す、a: 破棄する [E/w/a] ")
                            : Tr("e: もう一度編集する、a: 破棄する [E/a] "),
                   stderr);
        std::fflush(stderr);
        std::string line;
        char c = 0;
        ssize_t n = 0;
        while ((n = ::read(STDIN_FILENO, &c, 1)) == 1 && c != '\n')
            line.push_back(c);
        if (n != 1) {
            std::fputs("\n", stderr);
            break;
        }
        const std::string word = Utility::UpperAscii(std::string(Utility::TrimBlanks(line)));
        if (word.empty() || word == "E") {
            answer = Answer::Edit;
            break;
        }
        if (word == "W" && mayWrite) {
            answer = Answer::Write;
            break;
        }
        if (word == "A") break;
    }
    ::sigaction(SIGINT, &previous, nullptr);
    return answer;
}

// ---------------------------------------------------------------- files

// A private folder for the text, and the text's file in it, named after the song so that the
// editor shows its name and takes it for SLG.
struct Workspace {
    std::string folder;
    std::string file;
    bool keep = false;  // the text is left for the user (a write failed)
    ~Workspace() {
        if (keep || folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

bool MakeWorkspace(const std::string& song, Workspace& work, std::string& why) {
    std::string tmp = Environment("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    std::string folder = tmp + "/kadenzo-edit-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        why = std::strerror(errno);
        return false;
    }
    work.folder = folder;
    std::string name = FileIO::DisplayName(song);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    work.file = folder + "/" + name + ".slg";
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

bool ReadText(const std::string& path, std::string& text, std::string& why) {
    std::string detail;
    const FileIO::ReadError error = FileIO::ReadWholeFile(path, text, detail);
    if (error == FileIO::ReadError::None) return true;
    why = FileIO::ReadErrorText(error, detail);
    return false;
}

// The original as it is now, copied beside it as SONG~ (through a temporary file, like every
// output), with the original's permissions.
bool Backup(const std::string& song, const std::string& backup, CliSink& sink) {
    sink.About(backup);
    if (FileIO::RefuseOwnInput(song, backup, sink)) return false;
    std::string bytes, why;
    if (!ReadText(song, bytes, why)) {
        sink.About(song);
        sink.Show(Message::Kind::Stop, Tr("ファイルを開くことができません。"), why, {});
        return false;
    }
    OutputFile file;
    if (file.Open(backup)) file.Write(bytes);
    if (file.Failed() || !file.Commit()) {
        sink.Show(Message::Kind::Stop, Tr("ファイルが書き込めません。"),
                  FileIO::WriteFailureText(file.Error()), {});
        return false;
    }
    struct stat st {};
    if (::stat(song.c_str(), &st) == 0) ::chmod(backup.c_str(), st.st_mode & 07777);
    return true;
}

}  // namespace

int RunEdit(const CliRun& run, CliSink& sink) {
    const CliOptions& o = run.options;
    const std::string& song = o.editSong;
    if (!::isatty(STDIN_FILENO)) {
        std::fputs(UsageText(Tr("edit: 標準入力が端末ではありません。エディタでの編集は端末から"
                                "行ってください。"))
                       .c_str(),
                   stderr);
        return 2;
    }
    sink.StartFile(song);
    TextEdit::Original original;
    if (!TextEdit::Start(song, run.settings, sink, original)) return 1;
    Workspace work;
    std::string why;
    if (!MakeWorkspace(song, work, why) || !WriteText(work.file, original.text)) {
        sink.Show(Message::Kind::Stop, Tr("編集用の一時ファイルを作ることができません。"),
                  why.empty() ? std::string() : "(" + why + ")", {});
        return 1;
    }
    const std::string editor = EditorCommand();
    const bool takesLine = TakesLineArgument(editor);
    TextEdit::Edited edited(original, run.settings);
    int64_t line = 0;
    for (;;) {
        const int status = RunEditor(editor, work.file, takesLine ? line : 0);
        std::string text;
        if (!ReadText(work.file, text, why)) {
            sink.About(work.file);
            sink.Show(Message::Kind::Stop, Tr("編集したテキストを読み込むことができません。"), why,
                      {});
            return 1;
        }
        if (status != 0) {
            sink.About(song);
            sink.Show(Message::Kind::Stop,
                      status == 127 ? Tr("エディタ「%1」を起動できません。", editor)
                                    : Tr("エディタが終了ステータス%1で終わりました。", status),
                      Tr("何も書き出しません。"), {});
            // What was typed before the editor failed is kept.
            if (text != original.text) {
                work.keep = true;
                sink.Show(Message::Kind::Note,
                          Tr("編集したテキストは %1 に残してあります。", work.file), {}, {});
            }
            return 1;
        }
        if (text == original.text) {
            sink.About(song);
            sink.Show(Message::Kind::Note, Tr("変更はありません。"), Tr("何も書き出しません。"),
                      {});
            return 0;
        }
        sink.StartFile(work.file);
        const TextEdit::Check check = edited.Read(text, work.file);
        for (const TextEdit::Finding& f : check.findings)
            sink.Show(f.kind, f.message, f.explanation, f.where);
        if (check.Clean()) break;
        const Answer answer = Ask(check.read);
        if (answer == Answer::Abandon) {
            sink.About(song);
            sink.Show(Message::Kind::Note, Tr("編集を破棄しました。"),
                      Tr("%1 は変わっていません。", song), {});
            return 1;
        }
        if (answer == Answer::Write) break;
        line = check.FirstLine();
    }

    // The file written is the one the song's name points at (through a link, its target).
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(song, error);
    const std::string target = error ? song : real.string();
    const std::string backup = target + "~";
    const bool backedUp = !o.noBackup && Backup(target, backup, sink);
    if ((!o.noBackup && !backedUp) || !edited.Write(target, sink, true)) {
        work.keep = true;
        sink.About(song);
        sink.Show(Message::Kind::Note, Tr("編集したテキストは %1 に残してあります。", work.file),
                  {}, {});
        return 1;
    }
    sink.About(song);
    if (!original.exact)
        sink.Show(Message::Kind::Note,
                  Tr("編集した所のほかにも、SLGを通したために書き方の変わった所があります。"),
                  Tr("ノートオフの形、同じ時間のイベントの順番、テンポの端数などです "
                     "(SLGのフォーマットの説明を参照)。"),
                  {});
    sink.Print(backedUp ? Tr("%1 に書き出しました。元のファイルは %2 にあります。", song,
                             FileIO::DisplayName(backup))
                        : Tr("%1 に書き出しました。", song));
    return 0;
}
