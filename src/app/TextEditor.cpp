#include "app/TextEditor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace Gui {

namespace {

// The general escapes of a desktop entry's string values, undone before its quoting.
QString Unescaped(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + next;
    }
    return out;
}

// The desktop entry of an application by its ID, where the desktop looks for it.
QString FindDesktopEntry(const QString& id) {
    QString relative = QStringLiteral("applications/") + id;
    QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    // An ID "vendor-app.desktop" may also stand for applications/vendor/app.desktop.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); found.isEmpty() && dash > 0;
         dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        relative =
            QStringLiteral("applications/") + id.left(dash) + QLatin1Char('/') + id.mid(dash + 1);
        found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    }
    return found;
}

// The Exec value of a desktop entry's main group.
QString ExecOf(const QString& entry) {
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool main = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) main = line == QLatin1String("[Desktop Entry]");
        if (main && line.startsWith(QLatin1String("Exec="))) return line.mid(5).trimmed();
    }
    return {};
}

// The desktop's application for plain text, by the tools of the desktop standards.
QString PlainTextApplication() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const auto ask = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForFinished(5000) || process.exitCode() != 0) return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString plain = QStringLiteral("text/plain");
    QString id = QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()
                     ? QString()
                     : ask(QStringLiteral("xdg-mime"),
                           {QStringLiteral("query"), QStringLiteral("default"), plain});
    if (id.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()) {
        // "Default application for “text/plain”: org.gnome.TextEditor.desktop"
        const QString said = ask(QStringLiteral("gio"), {QStringLiteral("mime"), plain});
        const QString first = said.section(QLatin1Char('\n'), 0, 0);
        if (first.startsWith(QLatin1String("Default application")))
            id = first.section(QStringLiteral(": "), 1).trimmed();
    }
    return id.endsWith(QLatin1String(".desktop")) ? id : QString();
}

}  // namespace

QStringList DesktopCommand(const QString& exec, const QString& file) {
    // The arguments, split at blanks outside double quotes, each quote's escapes undone.
    QStringList words;
    QString word;
    bool inWord = false, quoted = false;
    const QString line = Unescaped(exec);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return {};
    if (inWord) words << word;

    QStringList command;
    bool given = false;
    for (const QString& w : words) {
        if (w == QLatin1String("%f") || w == QLatin1String("%F")) {
            command << file;
            given = true;
        } else if (w == QLatin1String("%u") || w == QLatin1String("%U")) {
            command << QUrl::fromLocalFile(file).toString();
            given = true;
        } else if (w.size() == 2 && w[0] == QLatin1Char('%')) {
            // %i, %c, %k and the deprecated codes: nothing of them is needed to open a file.
            if (w[1] == QLatin1Char('%')) command << QStringLiteral("%");
        } else {
            command << QString(w).replace(QLatin1String("%%"), QLatin1String("%"));
        }
    }
    if (command.isEmpty()) return {};
    if (!given) command << file;
    return command;
}

bool OpenInTextEditor(const QString& file) {
    // The user's own command for Kadenzo's window, read by the shell as editors' variables are;
    // the file goes as an argument of its own.
    const QString own = qEnvironmentVariable("KADENZO_EDITOR").trimmed();
    if (!own.isEmpty())
        return QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), own + QStringLiteral(" \"$@\""), own, file});
    const QString id = PlainTextApplication();
    if (!id.isEmpty() && id != QLatin1String("kadenzo.desktop")) {
        const QStringList command = DesktopCommand(ExecOf(FindDesktopEntry(id)), file);
        if (!command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1)))
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace Gui
