#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Gui {

void ShowMessageBox(Message::Kind kind, const QString& message, const QString& explanation,
                    const QString& where) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    QString informative = explanation;
    if (!where.isEmpty()) informative += (informative.isEmpty() ? "" : "\n\n") + where;
    box.setInformativeText(informative);
    switch (kind) {
        case Message::Kind::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case Message::Kind::Caution:
            box.setIcon(QMessageBox::Warning);
            break;
        case Message::Kind::Note:
            box.setIcon(QMessageBox::Information);
            break;
        case Message::Kind::Plain:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    if (kind == Message::Kind::Plain) {
        box.setWindowTitle(QStringLiteral("Kadenzo"));
        box.setStandardButtons(QMessageBox::Ok);
    } else {
        box.setWindowTitle(QString::fromUtf8(Message::KindText(kind)));
        // The one button only dismisses the box; the caller decides what happens next.
        QPushButton* button = box.addButton(QStringLiteral("続ける"), QMessageBox::AcceptRole);
        button->setAccessibleName(button->text());
        box.setDefaultButton(button);
        box.setEscapeButton(button);
    }
    box.exec();
}

}  // namespace Gui
