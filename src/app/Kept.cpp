#include "app/Kept.h"

#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace Gui::Kept {

namespace {

// Named here rather than through the application's names, so that every program of the project
// (the application, its tests, the screenshots) finds the same place; tests move it with
// QSettings::setPath.
QSettings Store() {
    return QSettings(QStringLiteral("Kadenzo"), QStringLiteral("Kadenzo"));
}

constexpr QLatin1StringView kRecent("RecentFiles");
constexpr QLatin1StringView kLanguage("Language");

QString Key(const QWidget& window) {
    return QStringLiteral("Geometry/") + window.objectName();
}

void Write(QStringList files) {
    while (files.size() > kRecentFiles)
        files.removeLast();
    Store().setValue(kRecent, files);
}

}  // namespace

QStringList RecentFiles() {
    QStringList files = Store().value(kRecent).toStringList();
    files.removeAll(QString());
    while (files.size() > kRecentFiles)
        files.removeLast();
    return files;
}

void AddRecentFile(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(file);
    files.prepend(file);
    Write(files);
}

void RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    files.removeAll(path);
    files.removeAll(QFileInfo(path).absoluteFilePath());
    Write(files);
}

void ClearRecentFiles() {
    Store().remove(kRecent);
}

void SaveGeometry(const QWidget& window) {
    Store().setValue(Key(window), window.saveGeometry());
}

bool RestoreGeometry(QWidget& window) {
    const QByteArray geometry = Store().value(Key(window)).toByteArray();
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

Language::Choice LanguageChoice() {
    const QByteArray name = Store().value(kLanguage).toString().toUtf8();
    // A value this version does not know (written by hand, or by a later version) is automatic.
    return Language::ParseChoice(std::string_view(name.constData(), name.size()))
        .value_or(Language::Choice::Automatic);
}

void SetLanguageChoice(Language::Choice choice) {
    const std::string_view name = Language::Name(choice);
    Store().setValue(kLanguage, QString::fromLatin1(name.data(), name.size()));
}

}  // namespace Gui::Kept
