// The desktop application on a large song, on Qt's offscreen platform (unless another is chosen).
//
//   kadenzo_gui_bench [--size MB] [--events N] [--runs N]
//     Generates a song of about MB of SMF (10 by default; --events gives the events of each of
//     its 16 tracks instead), reads it through the main window and lists all its tracks in the
//     browser while a timer on the window's thread records the longest time it was kept waiting.
//     Then times the browser's search over every row (the search runs off the window's thread:
//     its time, and the window's longest wait meanwhile) for a few texts, and going to a measure
//     (on the window's thread). Times are wall-clock, the least of the runs.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SongMaker.h"
#include "app/MainWIndow.h"
#include "app/RowSearch.h"
#include "model/Song.h"

namespace {

// The longest the window's thread went without running a 1 ms timer.
class Watch {
public:
    Watch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { worst_ = std::max(worst_, clock_.restart()); });
    }
    void Start() {
        worst_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 Stop() {
        timer_.stop();
        return std::max(worst_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 worst_ = 0;
};

// Starts work and runs the event loop until the signal comes (at most ten minutes).
template <class Sender, class Signal>
void Await(Sender* sender, Signal signal, const std::function<void()>& work) {
    QEventLoop loop;
    bool done = false;
    QObject::connect(sender, signal, &loop, [&] {
        done = true;
        loop.quit();
    });
    work();
    if (done) return;
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
}

// A label padded to 34 columns, a Japanese character taking two.
std::string Label(const std::string& text) {
    size_t columns = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        columns += c >= 0xE0 ? 2 : 1;
    }
    return text + std::string(columns < 34 ? 34 - columns : 1, ' ');
}

struct Timing {
    double seconds = 1e9;
    qint64 worstMs = 0;
    void Take(double s, qint64 worst) {
        seconds = std::min(seconds, s);
        worstMs = std::max(worstMs, worst);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    double megabytes = 10;
    int events = 0;
    int runs = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size") megabytes = std::atof(argv[i + 1]);
        if (option == "--events") events = std::atoi(argv[i + 1]);
        if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The window keeps its places and recent files: here in the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());

    const int perTrack = events > 0 ? events : bench::EventsPerTrack(megabytes);
    const std::string smf = bench::MakeSong(perTrack, 16, false);
    const QString path = dir.filePath(QStringLiteral("song.mid"));
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(smf.data(), std::streamsize(smf.size()));

    Gui::MainWIndow window;
    window.show();
    Gui::Browser& browser = *window.BrowserWindow();
    Watch watch;

    // A small song first: the windows and dialogs are shown and painted once (fonts loaded),
    // which any first read pays whatever the song.
    const std::string small = bench::MakeSong(200, 2, false);
    const QString warm = dir.filePath(QStringLiteral("small.mid"));
    std::ofstream(warm.toStdString(), std::ios::binary)
        .write(small.data(), std::streamsize(small.size()));
    Await(&browser, &Gui::Browser::ListingDone, [&] { window.Read(warm); });
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();

    Timing read;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        watch.Start();
        clock.start();
        Await(&browser, &Gui::Browser::ListingDone, [&] { window.Read(path); });
        read.Take(clock.elapsed() / 1000.0, watch.Stop());
    }
    const Gui::Rows rows = browser.Model()->Current();
    if (!rows) {
        std::fprintf(stderr, "kadenzo_gui_bench: the song was not listed\n");
        return 1;
    }
    std::printf("song of %.1f MB SMF (%d events a track, 17 tracks): %zu rows listed\n",
                smf.size() / 1048576.0, perTrack, rows->Size());
    std::printf("wall-clock seconds, the least of %d runs; the window's thread: its longest wait\n",
                runs);
    std::printf("%s %9.3f s   window waited at most %lld ms\n",
                Label("read and list all tracks").c_str(), read.seconds,
                static_cast<long long>(read.worstMs));

    const char* texts[] = {"zzz", "F#4", "7 100", "Volume", "@F0 7E", "ピアノ"};
    for (const char* text : texts) {
        const QString needle = QString::fromUtf8(text);
        Timing alone, inWindow;
        size_t found = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            found = Gui::FindRows(*rows, Gui::RowFinder(needle)).size();
            alone.Take(clock.elapsed() / 1000.0, 0);
        }
        // The same through the browser, once (it keeps the matches of a text): the search runs
        // off the window's thread and selects the first match.
        browser.eFind->setText(needle);
        QElapsedTimer clock;
        watch.Start();
        clock.start();
        Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
        inWindow.Take(clock.elapsed() / 1000.0, watch.Stop());
        const std::string label = std::string("search \"") + text + "\"";
        std::printf(
            "%s %9.3f s   %zu rows found; in the browser %.3f s, window waited at most "
            "%lld ms\n",
            Label(label).c_str(), alone.seconds, found, inWindow.seconds,
            static_cast<long long>(inWindow.worstMs));
    }

    // The last measure with a row: the farthest a listing has to go.
    std::optional<int32_t> lastMeasure;
    for (size_t i = rows->Size(); i-- > 0 && !lastMeasure;)
        lastMeasure = Gui::RowMeasure(rows->Row(i));
    Timing go;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        browser.SelectMeasure(lastMeasure.value_or(1));
        go.Take(clock.elapsed() / 1000.0, 0);
    }
    const std::string label = "go to measure " + std::to_string(lastMeasure.value_or(1));
    std::printf("%s %9.3f s   (on the window's thread)\n", Label(label).c_str(), go.seconds);
    return 0;
}
