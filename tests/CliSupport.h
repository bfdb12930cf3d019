// Running kadenzo-cli from tests: with its output in files, or with a terminal as its standard
// output and standard error.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace test {

namespace fs = std::filesystem;

struct CliRun {
    int status;  // the exit status, or -1 when a signal ended it
    std::string out;
    std::string err;
};

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Spit(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline int ExitStatus(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// In a child process: becomes the converter with these arguments (exit status 127 when it
// cannot).
[[noreturn]] inline void ExecCli(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(KADENZO_CLI_PATH)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KADENZO_CLI_PATH, argv.data());
    ::_exit(127);
}

// The converter started on a pseudo-terminal: what it shows there is read from master, and
// what is typed there is written to it.
struct OnTerminal {
    int master = -1;
    pid_t pid = -1;
};

// Starts the converter with the terminal as standard output and standard error, and as standard
// input too when input is set (then in a session of its own, with the variables of environment,
// "NAME=value ..." added to the test's).
inline OnTerminal StartOnTerminal(const std::vector<std::string>& args, bool input = false,
                                  const std::string& environment = {}) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    const std::string slave = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (input) ::setsid();
        const int fd = ::open(slave.c_str(), O_RDWR);
        if (input) ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::istringstream words(environment);
        for (std::string word; words >> word;)
            ::putenv(::strdup(word.c_str()));
        ExecCli(args);
    }
    return {master, pid};
}

class CliTest : public ::testing::Test {
protected:
    fs::path dir_ = fs::temp_directory_path() / ("kadenzo-cli-" + std::to_string(::getpid()));
    const fs::path examples_ = KADENZO_EXAMPLES;
    const fs::path fixtures_ = KADENZO_FIXTURES;

    void SetUp() override {
        if (std::string(KADENZO_CLI_PATH).empty()) GTEST_SKIP() << "built without the CLI";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the converter through the shell, so args may hold redirections.
    CliRun Cli(const std::string& args, const std::string& input = "/dev/null") {
        return Run(KADENZO_CLI_PATH, args, input);
    }
    // The same with exactly these environment variables ("LANG=en_US.UTF-8 LANGUAGE=en"), none
    // of the test's own.
    CliRun CliIn(const std::string& environment, const std::string& args,
                 const std::string& input = "/dev/null") {
        return Run("env -i " + environment + " " + KADENZO_CLI_PATH, args, input);
    }
    // Runs program (a command of the shell) with args.
    CliRun Run(const std::string& program, const std::string& args, const std::string& input) {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        std::string command =
            program + " " + args + " >" + out.string() + " 2>" + err.string() + " <" + input;
        const int raw = std::system(command.c_str());
        CliRun run{ExitStatus(raw), Slurp(out), Slurp(err)};
        fs::remove(out);
        fs::remove(err);
        return run;
    }
    std::string Example(const char* name) { return (examples_ / name).string(); }
    std::string Temp(const std::string& name) { return (dir_ / name).string(); }

    // Runs the converter with a terminal (a pseudo-terminal) as standard output and standard
    // error; out holds everything it showed there.
    CliRun CliOnTerminal(const std::vector<std::string>& args) {
        CliRun run{-1, {}, {}};
        const auto [master, pid] = StartOnTerminal(args);
        if (master < 0) return run;
        // Read until the program has ended and the terminal has nothing more to give.
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) {
                    run.out.append(buffer, static_cast<size_t>(n));
                    continue;
                }
            }
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                run.status = ExitStatus(raw);
                break;
            }
        }
        for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 0) > 0;) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            run.out.append(buffer, static_cast<size_t>(n));
        }
        ::close(master);
        return run;
    }
};

}  // namespace test
