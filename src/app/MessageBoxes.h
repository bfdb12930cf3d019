// The message boxes: stop, caution and note with their icon, title and the one button "続ける";
// the plain box with one OK button. Shown modally on the window's thread.
#pragma once

#include <QString>

#include "platform/Platform.h"

namespace Gui {

// where, when not empty, is a paragraph of its own after the explanation: the file the message
// concerns and the place in it.
void ShowMessageBox(Message::Kind kind, const QString& message, const QString& explanation,
                    const QString& where = {});

}  // namespace Gui
