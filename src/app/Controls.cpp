/*
 * Implements the control helpers and the list box. Name and SetValue set what assistive tools
 * announce for a control; MyListBox makes a table view behave as a headerless list of fixed-height
 * rows, copies the selected rows as text and reports key presses as signals before the table
 * itself handles them.
 */
#include "app/Controls.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace Gui {

void Name(QWidget* widget, const char* objectName, const QString& accessibleName,
          const QString& description) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    // The one description line becomes both the tooltip and the accessible description, so the two
    // cannot drift apart.
    widget->setAccessibleDescription(description);
    widget->setToolTip(description);
}

void SetValue(QLabel* label, const QString& caption, const QString& value) {
    label->setText(value);
    // Read aloud as "caption: value", or that the label shows nothing yet.
    label->setAccessibleName(value.isEmpty()
                                 ? QCoreApplication::translate("Gui", "%1: なし").arg(caption)
                                 : caption + QStringLiteral(": ") + value);
}

MyListBox::MyListBox(QWidget* parent) : Opening(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(false);
    // Fixed section sizes spare the view from measuring the contents of each row or column.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setTabKeyNavigation(false);
}

void MyListBox::SetRowHeight(int height) {
    // Lowered first so that a row height below the header's minimum section size is not held at
    // that minimum.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

QString MyListBox::SelectedText() const {
    if (!selectionModel()) return {};
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows promises no order; sorting by row number keeps the copied lines in list order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& index : rows)
        texts << index.data(Qt::DisplayRole).toString();
    return texts.join(QLatin1Char('\n'));
}

void MyListBox::copy() {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void MyListBox::keyPressEvent(QKeyEvent* event) {
    // Backspace emits Erase and then KeyDown as well; keys without text send KeyDown with an empty
    // string, and the table still handles every key afterwards, so arrow navigation keeps working.
    if (event->key() == Qt::Key_Backspace) emit Erase();
    emit KeyDown(event->text());
    Opening::keyPressEvent(event);
}

}  // namespace Gui
