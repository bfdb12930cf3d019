// The message boxes: stop, caution and note with their icon, title and the one button "続ける";
// the plain box with one OK button. Shown modally on the window's thread.
#pragma once

#include <QString>

#include "platform/Platform.h"

namespace Gui {

void ShowMessageBox(Message::Kind kind, const QString& message, const QString& explanation);

}  // namespace Gui
