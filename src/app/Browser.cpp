/*
 * Lists a song's rows one per line and lets the user search them, jump to a measure and change the
 * text size. ShowBrowser fills the track menu, and ShowThread asks song_ to list the chosen part.
 * The Listed signal then hands the rows to BrowserRows and the column layout to RowDelegate, which
 * draws each row itself. A text search is queued on search_ with its own stop flag; its result
 * comes back through found_, and Go selects a match. A new text size asks song_ to measure the
 * current rows again, and the Measured result is applied only while those rows are still shown.
 */
#include "app/Browser.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <algorithm>

#include "app/FileTypes.h"
#include "app/Kept.h"
#include "app/RowSearch.h"
#include "model/Utility.h"

namespace Gui {

// The whole row set is replaced inside a model reset, so attached views reload. Null rows give an
// empty list, since rowCount then returns 0.
void BrowserRows::SetRows(Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int BrowserRows::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rows_) return 0;
    return static_cast<int>(rows_->Size());
}

// A row past the end, or no rows at all, gives an empty variant. The display text and the tooltip
// are the same RowText.
QVariant BrowserRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !rows_ || static_cast<size_t>(index.row()) >= rows_->Size()) return {};
    const std::string_view row = rows_->Row(static_cast<size_t>(index.row()));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return RowText(row);
    // Read aloud as words, not as tab characters.
    if (role == Qt::AccessibleTextRole)
        return RowText(row).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    return {};
}

// layout_ is built from the font, so this must be called whenever the list's font changes, as
// Browser does.
void RowDelegate::SetFont(const QFont& font) {
    font_ = font;
    layout_ = RowLayout(font);
}

// The style draws the background, selection and focus with the text removed. layout_ then draws
// the row text in columns, using the palette's highlighted-text colour for selected rows.
void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    // With the text cleared, the style does not draw the row's text a second time over the
    // columns.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // save and restore keep the pen change from reaching later items.
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(
        opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    layout_.Draw(*painter, opt.rect, text, columns_);
    painter->restore();
}

// Every row is the font's height plus 2 pixels, the same formula Browser passes to SetRowHeight.
// The width is 0 because SetColumns sets the column width.
QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(0, QFontMetrics(font_).height() + 2);
}

Browser::Browser(SongThread& song, const SlgSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), song_(song), settings_(settings) {
    setObjectName(QStringLiteral("Browser"));
    setWindowTitle(tr("ブラウザ"));
    setAcceptDrops(true);

    BuildMenu();
    // uTrack stays disabled until the first Listed signal arrives.
    uTrack = new MyPopupMenu(this);
    Name(uTrack, "uTrack", tr("トラック"),
         tr("一覧に出すトラック、XFチャンク、または全トラックを選びます"));
    QFont popupFont = font();
    popupFont.setPixelSize(10);
    uTrack->setFont(popupFont);
    uTrack->setEnabled(false);
    // An index of -1 comes from clearing the menu and is ignored; filling the menu is done under a
    // signal blocker.
    connect(uTrack, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) ShowThread();
    });

    ComboBox1 = new QComboBox(this);
    Name(ComboBox1, "ComboBox1", tr("文字サイズ"),
         tr("一覧の文字の大きさ(ピクセル)を選ぶか、入力してReturnを押します"));
    QFont sizeFont = font();
    sizeFont.setPixelSize(12);
    ComboBox1->setFont(sizeFont);
    // Because of NoInsert, a typed size is used but never added to the list of sizes.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({"9", "10", "11", "12", "13", "14", "16", "17", "18"});
    // The desktop's normal size, which the list starts with.
    const QString normal = QString::number(QFontInfo(QApplication::font()).pixelSize());
    // For example, a desktop size of 13 selects "13", while 15 is not in the list and is only put
    // in the edit text.
    if (ComboBox1->findText(normal) >= 0)
        ComboBox1->setCurrentIndex(ComboBox1->findText(normal));
    else
        ComboBox1->setEditText(normal);
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
    connect(ComboBox1, &QComboBox::activated, this, [this] { TextSizeChanged(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { TextSizeChanged(); });
    // The event filter applies a typed size when the edit loses focus, as well as on Return.
    ComboBox1->lineEdit()->installEventFilter(this);

    lBrowser = new MyListBox(this);
    Name(lBrowser, "lBrowser", tr("イベント"),
         tr("読み込んだ曲のイベントを1行に1つずつ表示します"));
    rows_ = new BrowserRows(this);
    delegate_ = new RowDelegate(this);
    lBrowser->setModel(rows_);
    lBrowser->setItemDelegate(delegate_);
    lBrowser->setFont(ListFont());
    delegate_->SetFont(ListFont());
    lBrowser->SetRowHeight(QFontMetrics(ListFont()).height() + 2);
    lBrowser->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu, a right click on the list shows these four actions.
    lBrowser->addActions({FindShow, FindNextAction, FindPreviousAction, GoToMeasureAction});

    BuildFindBar();
    setMinimumSize(300, 100);
    resize(300, 300 + mBrowser->sizeHint().height());
    Place();
    // The saved geometry is restored after the default resize, so it overrides the default.
    Kept::RestoreGeometry(*this);

    // Each edit restarts this timer, so the search runs 150 ms after the last keystroke, with step
    // 0.
    findDelay_ = new QTimer(this);
    findDelay_->setSingleShot(true);
    findDelay_->setInterval(150);
    connect(findDelay_, &QTimer::timeout, this, [this] { Find(0); });

    // A new listing first drops any matches or running search, which belonged to the old rows, and
    // then loads the rows and columns and enables the track menu again.
    connect(&song_, &SongThread::Listed, this, [this](const Rows& rows, const RowColumns& c) {
        ForgetMatches();
        rows_->SetRows(rows);
        SetColumns(c);
        uTrack->setEnabled(true);
        emit ListingDone();
    });
    // Measured can arrive for rows that have since been replaced; comparing with Current() applies
    // its columns only to the rows on show.
    connect(&song_, &SongThread::Measured, this, [this](const Rows& rows, const RowColumns& c) {
        if (rows == rows_->Current()) SetColumns(c);
    });
}

// Setting the flag ends a search still under way, and its result is dropped.
Browser::~Browser() {
    if (searchStop_) *searchStop_ = true;
}

void Browser::BuildMenu() {
    mBrowser = new QMenuBar(this);
    mBrowser->setObjectName(QStringLiteral("mBrowser"));
    QMenu* menu = mBrowser->addMenu(tr("検索(&S)"));
    menu->setObjectName(QStringLiteral("FindMenu"));
    // Every action gets a window-wide shortcut, so its key works from any control in this window.
    auto action = [this, menu](const char* name, const QString& text, const QKeySequence& key,
                               const QString& tip) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        item->setStatusTip(tip);
        item->setToolTip(tip);
        return item;
    };
    FindShow =
        action("FindShow", tr("検索(&F)..."), QKeySequence::Find, tr("一覧から文字列を探します"));
    FindNextAction = action("FindNext", tr("次を検索(&N)"), QKeySequence(Qt::Key_F3),
                            tr("次にある一致した行へ移ります"));
    FindPreviousAction =
        action("FindPrevious", tr("前を検索(&P)"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
               tr("前にある一致した行へ移ります"));
    menu->addSeparator();
    GoToMeasureAction =
        action("GoToMeasure", tr("小節へ移動(&G)..."), QKeySequence(Qt::CTRL | Qt::Key_G),
               tr("指定した小節の最初の行へ移ります"));
    connect(FindShow, &QAction::triggered, this, &Browser::ShowFind);
    connect(FindNextAction, &QAction::triggered, this, &Browser::FindNext);
    connect(FindPreviousAction, &QAction::triggered, this, &Browser::FindPrevious);
    connect(GoToMeasureAction, &QAction::triggered, this, &Browser::GoToMeasure);
    // F10 reaches the menu bar, as in the main window.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this,
            [this, menu] { mBrowser->setActiveAction(menu->menuAction()); });
    addAction(menuKey);
}

// The find bar stays hidden until ShowFind or Find shows it.
void Browser::BuildFindBar() {
    gFind = new QWidget(this);
    gFind->setObjectName(QStringLiteral("gFind"));
    auto* layout = new QHBoxLayout(gFind);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(4);
    eFind = new QLineEdit(gFind);
    Name(eFind, "eFind", tr("検索する文字列"),
         tr("探す文字列です。Returnで次、Shift+Returnで前の一致へ移ります"));
    eFind->setPlaceholderText(tr("検索"));
    eFind->setClearButtonEnabled(true);
    eFind->installEventFilter(this);
    pFindPrevious = new QPushButton(tr("前へ"), gFind);
    Name(pFindPrevious, "pFindPrevious", tr("前を検索"),
         tr("前にある一致した行へ移ります (Shift+F3)"));
    pFindNext = new QPushButton(tr("次へ"), gFind);
    Name(pFindNext, "pFindNext", tr("次を検索"), tr("次にある一致した行へ移ります (F3)"));
    sFound = new QLabel(gFind);
    Name(sFound, "sFound", tr("検索結果"), tr("一致した行の数と、選んでいる行が何番目か"));
    SetValue(sFound, tr("検索結果"), QString());
    pFindClose = new QPushButton(tr("閉じる"), gFind);
    Name(pFindClose, "pFindClose", tr("検索を閉じる"), tr("検索バーを閉じます (Esc)"));
    // With autoDefault off, Return in eFind is not taken by a button. Each button is capped at its
    // text width plus 20 pixels.
    for (QPushButton* button : {pFindPrevious, pFindNext, pFindClose}) {
        button->setAutoDefault(false);
        button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    }
    layout->addWidget(eFind, 1);
    layout->addWidget(pFindPrevious);
    layout->addWidget(pFindNext);
    layout->addWidget(sFound);
    layout->addWidget(pFindClose);
    gFind->hide();

    // textEdited fires only for user edits, so the old matches are dropped and the delayed search
    // restarts.
    connect(eFind, &QLineEdit::textEdited, this, [this] {
        ForgetMatches();
        findDelay_->start();
    });
    // Return cancels the pending delayed search and steps to the next match at once.
    connect(eFind, &QLineEdit::returnPressed, this, [this] {
        findDelay_->stop();
        Find(+1);
    });
    connect(pFindPrevious, &QPushButton::clicked, this, &Browser::FindPrevious);
    connect(pFindNext, &QPushButton::clicked, this, &Browser::FindNext);
    connect(pFindClose, &QPushButton::clicked, this, &Browser::HideFind);
}

// Called on every resize and whenever the find bar is shown or hidden.
void Browser::Place() {
    // The controls keep their places below the menu bar; the list fills the rest, above the
    // find bar when it is shown.
    const int top = mBrowser->sizeHint().height();
    mBrowser->setGeometry(0, 0, width(), top);
    uTrack->setGeometry(20, top + 14, 187, 20);
    ComboBox1->setGeometry(228, top + 14, 52, 20);
    // isVisibleTo counts the bar even while the window itself is hidden. For example, a height of
    // 300, top 22 and bar 30 give the list 202 pixels at y 68.
    const int bar = gFind->isVisibleTo(this) ? gFind->sizeHint().height() : 0;
    // max(0, …) keeps the list's height from going negative in a small window.
    lBrowser->setGeometry(0, top + 46, width(), std::max(0, height() - top - 46 - bar));
    gFind->setGeometry(0, height() - bar, width(), bar);
}

// A textSize_ of 0 means the desktop's font size.
QFont Browser::ListFont() const {
    QFont listFont = QApplication::font();
    if (textSize_ > 0) listFont.setPixelSize(textSize_);
    return listFont;
}

// A "-" entry becomes a separator and is not counted. trackCount_ counts only entries starting
// with "Track: ", which ShowThread takes to be the first items of the menu.
void Browser::ShowBrowser(const SongFacts& song) {
    trackCount_ = 0;
    songName_ = QFileInfo(song.file).fileName();
    {
        // The blocker keeps clearing and filling the menu from listing each change.
        const QSignalBlocker blocker(uTrack);
        uTrack->clear();
        for (const QString& row : song.trackMenu) {
            if (row == QLatin1String("-")) {
                uTrack->insertSeparator(uTrack->count());
            } else {
                uTrack->addItem(row);
                if (row.startsWith(QLatin1String("Track: "))) ++trackCount_;
            }
        }
        uTrack->setCurrentIndex(uTrack->count() - 1);
    }
    // The last row, "All Tracks", is listed exactly as a user's choice would be.
    ShowThread();
    // WA_ShowWithoutActivating applies only to this first show and is then reset, so later Reopen
    // calls do activate the window.
    if (!isVisible()) {
        // The window the read came from keeps the focus.
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    raise();
}

void Browser::Reopen() {
    show();
    raise();
    activateWindow();
    lBrowser->setFocus();
}

void Browser::Clear() {
    {
        // Blocked so that clearing the menu does not start a listing.
        const QSignalBlocker blocker(uTrack);
        uTrack->clear();
    }
    uTrack->setEnabled(false);
    trackCount_ = 0;
    songName_.clear();
    ForgetMatches();
    rows_->SetRows(nullptr);
    SetTitle();
}

// Lists the current choice again; does nothing while the menu is empty.
void Browser::Relist() {
    if (uTrack->currentIndex() >= 0) ShowThread();
}

// Example: for "Track: 1", "Track: 2", "-", "Track:XFIH", "All Tracks", trackCount_ is 2. Index 0
// lists track 0, index 3 lists XFIH, and index 4 (the last) lists all. Any other non-last index
// past the tracks lists XFKM.
void Browser::ShowThread() {
    // Rows k < n are the tracks, the last row is "All Tracks", the rows between the XF chunks.
    const int k = uTrack->currentIndex();
    const int last = uTrack->count() - 1;
    ::Browser::Choice choice = ::Browser::Choice::All;
    size_t track = 0;
    if (k < trackCount_) {
        choice = ::Browser::Choice::Track;
        track = static_cast<size_t>(k);
    } else if (k != last) {
        choice = uTrack->itemText(k) == QLatin1String("Track:XFIH") ? ::Browser::Choice::XFIH
                                                                    : ::Browser::Choice::XFKM;
    }
    // The menu stays disabled until Listed, so no second choice can be made while a listing is on
    // its way.
    uTrack->setEnabled(false);
    SetTitle();
    song_.List(choice, track, settings_, ListFont());
    emit ListingStarted();
}

void Browser::SetTitle() {
    if (songName_.isEmpty()) {
        setWindowTitle(tr("ブラウザ"));
        return;
    }
    setWindowTitle(tr("%1 - %2 - ブラウザ").arg(songName_, uTrack->currentText()));
}

// A negative result is clamped to 0, which ListFont reads as the desktop size.
void Browser::TextSizeChanged() {
    textSize_ = Utility::ReadInt(ComboBox1->currentText().toStdString());
    if (textSize_ < 0) textSize_ = 0;
    const QFont listFont = ListFont();
    lBrowser->setFont(listFont);
    delegate_->SetFont(listFont);
    // The row height follows the font; the current row stays in sight.
    lBrowser->SetRowHeight(QFontMetrics(listFont).height() + 2);
    if (lBrowser->currentIndex().isValid())
        lBrowser->scrollTo(lBrowser->currentIndex(), QAbstractItemView::PositionAtCenter);
    // The rows present now are measured again.
    if (rows_->Current()) song_.Measure(rows_->Current(), listFont);
}

// For example, columns.width 250 gives a 300-pixel column. A width of 640 with a 1-pixel frame and
// a 16-pixel scroll bar caps the window at 658 pixels.
void Browser::SetColumns(const RowColumns& columns) {
    delegate_->SetColumns(columns);
    const int widest = std::max(300, columns.width);
    // The window is never wider than the widest row, with the list's frame and scroll bar.
    const int chrome =
        2 * lBrowser->frameWidth() + lBrowser->verticalScrollBar()->sizeHint().width();
    setMaximumWidth(widest + chrome);
    lBrowser->setColumnWidth(0, widest);
    lBrowser->viewport()->update();
}

// Place runs only when the bar's visibility actually changes.
void Browser::ShowFind() {
    if (!gFind->isVisible()) {
        gFind->show();
        Place();
    }
    if (!isActiveWindow()) Reopen();
    eFind->setFocus();
    eFind->selectAll();
}

void Browser::HideFind() {
    findDelay_->stop();
    gFind->hide();
    Place();
    lBrowser->setFocus();
}

// Stops any running search and clears the cached matches, so the next Find searches afresh.
void Browser::ForgetMatches() {
    if (searchStop_) *searchStop_ = true;
    searchStop_.reset();
    searching_.clear();
    matches_.reset();
    SetValue(sFound, tr("検索結果"), QString());
}

// Step 0 goes to the first match at or after the current row, +1 to the next match and -1 to the
// previous. With nothing to look for or no rows, nothing is searched; a blank text just shows and
// focuses the bar.
void Browser::Find(int step) {
    if (!gFind->isVisible()) {
        gFind->show();
        Place();
    }
    const QString text = eFind->text();
    const Rows rows = rows_->Current();
    if (RowFinder(text).Empty() || !rows) {
        if (text.trimmed().isEmpty()) ShowFind();
        return;
    }
    // The latest step is stored so that a search which is already running goes where the last
    // request asked.
    pendingStep_ = step;
    // Matches for the same rows and the same text are reused without searching again.
    if (matches_ && matches_->rows == rows && matches_->text == text) {
        Go(step);
        return;
    }
    if (searchStop_ && searching_ == text) return;  // that search is under way; it goes there
    if (searchStop_) *searchStop_ = true;
    // Each search gets its own flag; the older search's flag has just been set.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    searchStop_ = stop;
    searching_ = text;
    SetValue(sFound, tr("検索結果"), tr("検索中…"));
    // A million rows take a moment: the window stays usable meanwhile, and a new text or a new
    // listing drops the search.
    search_.Put([this, rows, text, stop] {
        auto matches = std::make_shared<Matches>();
        matches->rows = rows;
        matches->text = text;
        matches->found = FindRows(*rows, RowFinder(text), stop.get());
        // A stopped search posts no result.
        if (*stop) return;
        found_.Put([this, matches, stop] {
            // The result is used only if its flag is still the current one and unset, and only if
            // its rows are still the ones listed.
            if (stop != searchStop_ || *stop) return;
            searchStop_.reset();
            searching_.clear();
            if (matches->rows != rows_->Current()) return;
            matches_ = matches;
            Go(pendingStep_);
        });
    });
}

// found is searched with binary search, so it is taken as ascending. Example: for found {4, 10,
// 20} with row 10 current, +1 gives 20, -1 gives 4 and 0 gives 10. From 20, +1 wraps to 4 with the
// "from the start" note. With no current row, -1 wraps to 20.
void Browser::Go(int step) {
    const std::vector<int32_t>& found = matches_->found;
    if (found.empty()) {
        SetValue(sFound, tr("検索結果"), tr("見つかりません"));
        emit FindDone();
        return;
    }
    const QModelIndex current = lBrowser->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    auto it = found.begin();
    QString wrapped;
    if (step == 0) {
        it = std::lower_bound(found.begin(), found.end(), std::max(row, 0));
    } else if (step > 0) {
        it = std::upper_bound(found.begin(), found.end(), row);
    } else {
        it = std::lower_bound(found.begin(), found.end(), row);
        if (it == found.begin()) {
            it = found.end() - 1;
            wrapped = tr(" (末尾から)");
        } else {
            --it;
        }
    }
    if (it == found.end()) {
        it = found.begin();
        wrapped = tr(" (先頭から)");
    }
    SelectRow(*it);
    SetValue(sFound, tr("検索結果"),
             tr("%1 / %2件").arg(it - found.begin() + 1).arg(static_cast<qsizetype>(found.size())) +
                 wrapped);
    emit FindDone();
}

// An index out of range does nothing. Otherwise only this row is selected, made current and
// centred in the list.
void Browser::SelectRow(int row) {
    const QModelIndex index = rows_->index(row);
    if (!index.isValid()) return;
    lBrowser->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lBrowser->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// Returns false when there are no rows or no row belongs to that measure.
bool Browser::SelectMeasure(int32_t measure) {
    const Rows rows = rows_->Current();
    if (!rows) return false;
    const std::optional<size_t> row = FirstRowOfMeasure(*rows, measure);
    if (!row) return false;
    SelectRow(static_cast<int>(*row));
    return true;
}

// Does nothing on an empty listing. The spin box starts at the current row's measure when
// RowMeasure gives one, and otherwise at 1. Cancelling the modal dialog changes nothing, and a
// measure with no row leaves the selection as it was.
void Browser::GoToMeasure() {
    const Rows rows = rows_->Current();
    if (!rows || rows->Size() == 0) return;
    if (!isActiveWindow()) Reopen();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToMeasureDialog"));
    dialog.setWindowTitle(tr("小節へ移動"));
    auto* eMeasure = new QSpinBox(&dialog);
    Name(eMeasure, "eMeasure", tr("小節番号"),
         tr("移る小節の番号です。その小節の最初の行が選ばれます"));
    eMeasure->setRange(-99999, 999999);
    const QModelIndex current = lBrowser->currentIndex();
    std::optional<int32_t> shown;
    if (current.isValid()) shown = RowMeasure(rows->Row(static_cast<size_t>(current.row())));
    eMeasure->setValue(shown ? *shown : 1);
    eMeasure->selectAll();
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* go = buttons->addButton(tr("移動"), QDialogButtonBox::AcceptRole);
    Name(go, "pGo", go->text(), tr("指定した小節へ移ります"));
    QPushButton* cancel = buttons->addButton(tr("キャンセル"), QDialogButtonBox::RejectRole);
    Name(cancel, "pCancel", cancel->text(), tr("移らずに閉じます"));
    go->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(tr("小節番号(&M)"), eMeasure);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    SelectMeasure(eMeasure->value());
    lBrowser->setFocus();
}

void Browser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

// Plain Return in eFind is not taken here, so returnPressed still steps forward; Escape and
// Shift+Return are consumed.
bool Browser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::FocusOut) TextSizeChanged();
    if (watched == eFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            HideFind();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            findDelay_->stop();
            Find(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Saved on close and restored in the constructor.
void Browser::closeEvent(QCloseEvent* event) {
    Kept::SaveGeometry(*this);
    QWidget::closeEvent(event);
}

// Only drags that carry an accepted file are taken.
void Browser::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesAcceptedFile(*event->mimeData())) event->acceptProposedAction();
}

void Browser::dropEvent(QDropEvent* event) {
    if (!CarriesAcceptedFile(*event->mimeData())) return;
    event->acceptProposedAction();
    // The window does not open the files itself; it only reports them through FilesDropped.
    emit FilesDropped(DroppedFiles(*event->mimeData()));
}

}  // namespace Gui
