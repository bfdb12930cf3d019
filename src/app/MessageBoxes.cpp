/*
 * Shows one modal message box for a message: the kind picks the icon, the title and the buttons,
 * and the explanation and the place it concerns share the box's informative text. The call blocks
 * until the box is dismissed.
 */
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Gui {

namespace {

// Plain falls out of the switch to the fixed title, the same one the Plain box sets itself.
QString KindTitle(Message::Kind kind) {
    switch (kind) {
        case Message::Kind::Stop:
            return QCoreApplication::translate("Gui::MessageBoxes", "中止");
        case Message::Kind::Caution:
            return QCoreApplication::translate("Gui::MessageBoxes", "警告");
        case Message::Kind::Note:
            return QCoreApplication::translate("Gui::MessageBoxes", "注意");
        case Message::Kind::Plain:
            break;
    }
    return QStringLiteral("Kadenzo");
}

}  // namespace

void ShowMessageBox(Message::Kind kind, const QString& message, const QString& explanation,
                    const QString& where) {
    // A modal dialog that is open comes first, so the box stacks above it; with no active window
    // either, the box has no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Plain text keeps a message that holds markup characters from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    QString informative = explanation;
    // A blank line separates the two parts; with an empty explanation only the place is shown.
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
        // The kind in the window's language; the message itself is the core's.
        box.setWindowTitle(KindTitle(kind));
        // The one button only dismisses the box; the caller decides what happens next.
        QPushButton* button = box.addButton(
            QCoreApplication::translate("Gui::MessageBoxes", "続ける"), QMessageBox::AcceptRole);
        // Screen readers announce the translated label.
        button->setAccessibleName(button->text());
        box.setDefaultButton(button);
        box.setEscapeButton(button);
    }
    box.exec();
}

}  // namespace Gui
