// Opening a file in a text editor from the window: the editor command the user set for Kadenzo,
// else the desktop's application for plain text (the desktop's own choice for an SLG document
// may well be Kadenzo itself), else whatever the desktop opens the file with.
#pragma once

#include <QString>
#include <QStringList>

namespace Gui {

// Starts the editor on file, detached; false when none could be started.
bool OpenInTextEditor(const QString& file);

// The program and arguments that the desktop entry's Exec line (its value as written in the
// file) runs for file: the quoting and escapes of desktop entries undone, %f %F %u %U given the
// file (a URL for %u %U), other field codes dropped, the file appended when no code takes it.
// Empty for a line that cannot be read.
QStringList DesktopCommand(const QString& exec, const QString& file);

}  // namespace Gui
