// What the application keeps between runs: the places of its windows, the songs read last and
// the language chosen. The SLG settings are not kept: every run starts from their defaults.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/Language.h"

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

// The language chosen in the window; Automatic (the locale's) until one is chosen.
Language::Choice LanguageChoice();
void SetLanguageChoice(Language::Choice choice);

}  // namespace Gui::Kept
