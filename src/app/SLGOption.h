// The SLG settings dialog: comments, the end-of-track time, the name of middle C and the creator
// code of written SLG files. The settings change only with "設定".
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "app/Settings.h"

namespace Gui {

class Browser;

class SLGOption : public QDialog {
    Q_OBJECT
public:
    SLGOption(SlgSettings& settings, Browser* browser, QWidget* parent = nullptr);

    // Creates the dialog afresh from the current settings and shows it modally.
    static void ShowModalDialog(SlgSettings& settings, Browser* browser, QWidget* parent);
    // Sets the controls (not the settings) to the restore values.
    void Initialize();

    QLabel* StaticText1;
    QComboBox* oCenterC;
    QCheckBox* cNoComment;
    QCheckBox* cAppendTimeToEnd;
    QLabel* StaticText2;
    QPushButton* pRefer;
    QComboBox* coCreator;
    QPushButton* pRestore;
    QPushButton* pCancel;
    QPushButton* pSet;

    bool PreviousEndValue = false;
    int32_t PreviousCenterC = 0;

private:
    void Refer();
    void Set();

    SlgSettings& settings_;
    Browser* browser_;
};

}  // namespace Gui
