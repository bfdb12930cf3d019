/*
 * Edits a SlgSettings held by reference in a modal dialog that writes back only on 設定. The
 * constructor loads the settings into the controls and keeps the opening Center C and end-time
 * values. Set stores every control into the settings and, when one of those two values changed and
 * the browser is visible, asks the browser to relist. 初期値 resets only the controls, and キャンセル
 * rejects without writing.
 */
#include "app/SLGOption.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

#include "app/Browser.h"
#include "app/Controls.h"
#include "app/MessageBoxes.h"
#include "platform/Platform.h"

namespace Gui {

SLGOption::SLGOption(SlgSettings& settings, Browser* browser, QWidget* parent)
    : QDialog(parent), settings_(settings), browser_(browser) {
    setObjectName(QStringLiteral("SLGOption"));
    setWindowTitle(tr("SLG書出設定"));
    setModal(true);
    setFixedSize(379, 182);
    QFont text = font();
    text.setPixelSize(12);
    // Set on the dialog so that every child control takes the 12-pixel font.
    setFont(text);

    StaticText1 = new QLabel(QStringLiteral("Center C"), this);
    Name(StaticText1, "StaticText1", StaticText1->text(), tr("ノート番号60 (中央のド) の呼び方"));
    StaticText1->setGeometry(20, 16, 70, 22);
    oCenterC = new QComboBox(this);
    Name(oCenterC, "oCenterC", QStringLiteral("Center C"),
         tr("ノート番号60をC3と呼ぶかC4と呼ぶかを選びます"));
    // Index 0 is C3 and index 1 is C4, matching centerC 0 and 1.
    oCenterC->addItems({QStringLiteral("C3(YAMAHA)"), QStringLiteral("C4(Roland)")});
    oCenterC->setGeometry(96, 14, 130, 24);
    cNoComment = new QCheckBox(tr("コメントを出力しない"), this);
    Name(cNoComment, "cNoComment", cNoComment->text(),
         tr("SLGの行とブラウザの行にコメント (コントローラ名など) を付けません"));
    cNoComment->setGeometry(20, 46, 340, 20);
    cAppendTimeToEnd = new QCheckBox(tr("トラックの終了位置に時間情報を加える"), this);
    Name(cAppendTimeToEnd, "cAppendTimeToEnd", cAppendTimeToEnd->text(),
         tr("トラックの終わりの@END行にその時間を書きます"));
    cAppendTimeToEnd->setGeometry(20, 70, 340, 20);
    StaticText2 = new QLabel(tr("テキストファイルのクリエーター"), this);
    Name(StaticText2, "StaticText2", StaticText2->text(),
         tr("書き出すSLGファイルに付けるクリエーターコード"));
    StaticText2->setGeometry(20, 102, 190, 22);
    coCreator = new QComboBox(this);
    Name(coCreator, "coCreator", StaticText2->text(),
         tr("書き出すSLGファイルのクリエーターコード (4文字まで)"));
    coCreator->setEditable(true);
    // Typed codes are not added to the list. Set reads the edit text through currentText.
    coCreator->setInsertPolicy(QComboBox::NoInsert);
    coCreator->addItems({QStringLiteral("ttxt"), QStringLiteral("JEDX")});
    coCreator->setGeometry(212, 100, 80, 24);
    pRefer = new QPushButton(tr("参照"), this);
    Name(pRefer, "pRefer", pRefer->text(), tr("ファイルを選び、そのクリエーターコードを使います"));
    pRefer->setGeometry(300, 100, 60, 24);
    pRestore = new QPushButton(tr("初期値"), this);
    Name(pRestore, "pRestore", pRestore->text(),
         tr("この画面の選択を初期値に戻します (設定を押すまで変わりません)"));
    pRestore->setGeometry(20, 142, 80, 26);
    pCancel = new QPushButton(tr("キャンセル"), this);
    Name(pCancel, "pCancel", pCancel->text(), tr("設定を変えずに閉じます"));
    pCancel->setGeometry(190, 142, 80, 26);
    pSet = new QPushButton(tr("設定"), this);
    Name(pSet, "pSet", pSet->text(), tr("選んだ内容を設定して閉じます"));
    pSet->setGeometry(280, 142, 80, 26);
    for (QPushButton* button : {pRefer, pRestore, pCancel})
        button->setAutoDefault(false);
    // Only 設定 is the default button, so Return applies the settings.
    pSet->setDefault(true);
    // Where files have no creator code, the creator setting has no effect: not offered.
    for (QWidget* creator : {static_cast<QWidget*>(StaticText2), static_cast<QWidget*>(coCreator),
                             static_cast<QWidget*>(pRefer)})
        creator->setVisible(Platform::HasMacFileCodes());
    // Typing focus lies in the combo's line edit, which is a widget of its own, so it gets the
    // combo's accessible name as well.
    coCreator->lineEdit()->setAccessibleName(coCreator->accessibleName());

    // Opening: the controls show the current settings.
    oCenterC->setCurrentIndex(settings_.centerC == 1 ? 1 : 0);
    // Set compares against these two opening values to decide whether to relist.
    PreviousCenterC = settings_.centerC;
    cAppendTimeToEnd->setChecked(settings_.appendTimeToEnd);
    PreviousEndValue = settings_.appendTimeToEnd;
    cNoComment->setChecked(settings_.noComment);
    coCreator->setEditText(QString::fromStdString(settings_.creator));

    connect(coCreator, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Cuts the text to four characters: typing "ABCDE" leaves "ABCD". The signal that
        // setEditText raises again then finds four characters and does nothing.
        if (text.size() > 4) coCreator->setEditText(text.left(4));
    });
    connect(pRefer, &QPushButton::clicked, this, &SLGOption::Refer);
    connect(pRestore, &QPushButton::clicked, this, &SLGOption::Initialize);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pSet, &QPushButton::clicked, this, &SLGOption::Set);
}

void SLGOption::ShowModalDialog(SlgSettings& settings, Browser* browser, QWidget* parent) {
    // Lives on the stack for the one exec call. The settings change only if Set ran before exec
    // returned.
    SLGOption dialog(settings, browser, parent);
    dialog.exec();
}

void SLGOption::Initialize() {
    cNoComment->setChecked(false);
    oCenterC->setCurrentIndex(0);
    cAppendTimeToEnd->setChecked(false);
    coCreator->setEditText(QStringLiteral("ttxt"));
}

void SLGOption::Refer() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ReferDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Nothing happens when the file dialog is cancelled or returns no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const Platform::FourCC code = Platform::GetMacCreator(
        QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
    const std::string creator(code.begin(), code.end());
    // Two codes leave the field as it is and show a plain box instead. Any other code fills the
    // field.
    if (creator == std::string(4, '\0'))
        ShowMessageBox(Message::Kind::Plain,
                       tr("このファイルにはクリエーターが設定されていません。"), {});
    else if (creator == "MACS")
        ShowMessageBox(Message::Kind::Plain, tr("このファイルはパッケージです。"), {});
    else
        coCreator->setEditText(QString::fromLatin1(creator.data(), 4));
}

void SLGOption::Set() {
    settings_.noComment = cNoComment->isChecked();
    // Normalised as in the constructor: only index 1 stores 1.
    settings_.centerC = oCenterC->currentIndex() == 1 ? 1 : 0;
    settings_.appendTimeToEnd = cAppendTimeToEnd->isChecked();
    settings_.creator = coCreator->currentText().toStdString();
    // Relists only when the browser is on screen and the end time or Center C differs from the
    // dialog's opening values. A dialog closed with neither changed relists nothing.
    if (browser_ && browser_->isVisible() &&
        (settings_.appendTimeToEnd != PreviousEndValue || settings_.centerC != PreviousCenterC))
        browser_->Relist();
    accept();
}

}  // namespace Gui
