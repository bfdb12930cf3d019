// The small control subclasses the windows are built from. Each passes its first showing on as
// its own Open notification; the list box also tells of the backspace key and of every key.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

namespace Gui {

// Sets the name the code, the tests and assistive tools know a control by, and what it does in
// one line: its tooltip and its description for assistive tools.
void Name(QWidget* widget, const char* objectName, const QString& accessibleName,
          const QString& description);

// A label that shows a value (a file name, a type): assistive tools hear its caption with the
// value, not the caption alone.
void SetValue(QLabel* label, const QString& caption, const QString& value);

// Emits the control's Open notification at its first showing (Derived declares the signal).
template <class Base, class Derived>
class Opening : public Base {
public:
    using Base::Base;

protected:
    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (!opened_) {
            opened_ = true;
            emit static_cast<Derived*>(this)->Open();
        }
    }

private:
    bool opened_ = false;
};

class MyPopupMenu : public Opening<QComboBox, MyPopupMenu> {
    Q_OBJECT
public:
    using Opening::Opening;
signals:
    void Open();
};

class MyPushButton : public Opening<QPushButton, MyPushButton> {
    Q_OBJECT
public:
    using Opening::Opening;
signals:
    void Open();
};

class MyStaticText : public Opening<QLabel, MyStaticText> {
    Q_OBJECT
public:
    using Opening::Opening;
signals:
    void Open();
};

// A one-column list of text rows (a model-based view: a million rows cost no widget each, and
// as a table of rows of one height, no layout of each row either).
class MyListBox : public Opening<QTableView, MyListBox> {
    Q_OBJECT
public:
    explicit MyListBox(QWidget* parent = nullptr);
    // The height of every row.
    void SetRowHeight(int height);
    // The selected rows as text, one a line, in list order.
    QString SelectedText() const;
public slots:
    void copy();
signals:
    void Open();
    void Erase();
    void KeyDown(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace Gui
