// The files the windows take: the names the open dialog offers and a drop accepts, and the files
// a drop carries.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace Gui {

// MIDI files (.mid, .midi and karaoke .kar, which are MIDI files too) and SLG documents (.slg,
// .txt), by the name's extension in any case. What a file really is, its first bytes decide.
bool IsAcceptedFile(const QString& path);

// The local files a drop carries, in their order.
QStringList DroppedFiles(const QMimeData& data);
// Whether a drop carries a file to read: a local file of an accepted name.
bool CarriesAcceptedFile(const QMimeData& data);
// The file a drop reads (the first of an accepted name) and the others it carries.
QString FileToRead(const QStringList& files, QStringList* others = nullptr);

}  // namespace Gui
