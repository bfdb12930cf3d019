/*
 * Picks the files the windows take by a case-insensitive extension check; a drop reads only its
 * first local file of an accepted name, and a drag is accepted exactly when a drop would read one.
 */
#include "app/FileTypes.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace Gui {

bool IsAcceptedFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
           suffix == QLatin1String("kar") || suffix == QLatin1String("txt") ||
           suffix == QLatin1String("slg");
}

QStringList DroppedFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

bool CarriesAcceptedFile(const QMimeData& data) {
    return !FileToRead(DroppedFiles(data)).isEmpty();
}

QString FileToRead(const QStringList& files, QStringList* others) {
    QString read;
    for (const QString& file : files) {
        // Example: a.wav, b.mid, c.mid reads b.mid, and a.wav and c.mid are the others, since only
        // the first accepted name is read.
        if (read.isEmpty() && IsAcceptedFile(file))
            read = file;
        else if (others)
            *others << file;
    }
    // With no accepted file nothing is read, so no file is reported as left over.
    if (read.isEmpty() && others) others->clear();
    return read;
}

}  // namespace Gui
