// What the application keeps between runs: the places of its windows and the songs read last.
// The SLG settings are not kept: every run starts from their defaults.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace Gui::Kept {

constexpr int kRecentFiles = 8;

// The songs read last, newest first, at most kRecentFiles.
QStringList RecentFiles();
// Puts a file read at the head of the list (once), dropping the oldest beyond the limit.
void AddRecentFile(const QString& path);
void RemoveRecentFile(const QString& path);
void ClearRecentFiles();

// The place (and size) of a window, under its object name.
void SaveGeometry(const QWidget& window);
bool RestoreGeometry(QWidget& window);

}  // namespace Gui::Kept
