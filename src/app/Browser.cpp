#include "app/Browser.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "model/Utility.h"

namespace Gui {

void BrowserRows::SetRows(Rows rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int BrowserRows::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rows_) return 0;
    return static_cast<int>(rows_->Size());
}

QVariant BrowserRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !rows_ || static_cast<size_t>(index.row()) >= rows_->Size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return RowText(rows_->Row(static_cast<size_t>(index.row())));
    return {};
}

void RowDelegate::SetFont(const QFont& font) {
    font_ = font;
    layout_ = RowLayout(font);
}

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(
        opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    layout_.Draw(*painter, opt.rect, text);
    painter->restore();
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(0, QFontMetrics(font_).height() + 2);
}

Browser::Browser(SongThread& song, const SlgSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), song_(song), settings_(settings) {
    setObjectName(QStringLiteral("Browser"));
    setWindowTitle(QStringLiteral("ブラウザ"));
    setMinimumSize(300, 100);
    resize(300, 300);

    uTrack = new MyPopupMenu(this);
    Name(uTrack, "uTrack", QStringLiteral("トラック"));
    uTrack->setGeometry(20, 14, 187, 20);
    QFont popupFont = font();
    popupFont.setPixelSize(10);
    uTrack->setFont(popupFont);
    uTrack->setEnabled(false);
    connect(uTrack, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) ShowThread();
    });

    ComboBox1 = new QComboBox(this);
    Name(ComboBox1, "ComboBox1", QStringLiteral("文字サイズ"));
    ComboBox1->setGeometry(228, 14, 52, 20);
    QFont sizeFont = font();
    sizeFont.setPixelSize(12);
    ComboBox1->setFont(sizeFont);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({"9", "10", "11", "12", "13", "14", "16", "17", "18"});
    ComboBox1->setCurrentIndex(0);
    connect(ComboBox1, &QComboBox::activated, this, [this] { TextSizeChanged(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this, [this] { TextSizeChanged(); });
    ComboBox1->lineEdit()->installEventFilter(this);

    lBrowser = new MyListBox(this);
    Name(lBrowser, "lBrowser", QStringLiteral("イベント"));
    rows_ = new BrowserRows(this);
    delegate_ = new RowDelegate(this);
    lBrowser->setModel(rows_);
    lBrowser->setItemDelegate(delegate_);
    lBrowser->setFont(ListFont());
    delegate_->SetFont(ListFont());
    lBrowser->setGeometry(0, 46, width(), height() - 46);

    connect(&song_, &SongThread::Listed, this, [this](const Rows& rows, int width) {
        rows_->SetRows(rows);
        SetColumnWidth(width);
        uTrack->setEnabled(true);
        emit ListingDone();
    });
    connect(&song_, &SongThread::Measured, this, [this](const Rows& rows, int width) {
        if (rows == rows_->Current()) SetColumnWidth(width);
    });
}

QFont Browser::ListFont() const {
    QFont listFont = QApplication::font();
    if (textSize_ > 0) listFont.setPixelSize(textSize_);
    return listFont;
}

void Browser::ShowBrowser(const SongFacts& song) {
    trackCount_ = 0;
    {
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
    show();
    raise();
}

void Browser::Clear() {
    const QSignalBlocker blocker(uTrack);
    uTrack->clear();
    uTrack->setEnabled(false);
    trackCount_ = 0;
    rows_->SetRows(nullptr);
}

void Browser::Relist() {
    if (uTrack->currentIndex() >= 0) ShowThread();
}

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
    uTrack->setEnabled(false);
    song_.List(choice, track, settings_, ListFont());
    emit ListingStarted();
}

void Browser::TextSizeChanged() {
    textSize_ = Utility::ReadInt(ComboBox1->currentText().toStdString());
    if (textSize_ < 0) textSize_ = 0;
    const QFont listFont = ListFont();
    lBrowser->setFont(listFont);
    delegate_->SetFont(listFont);
    // The rows present now are measured again; the row height follows the font.
    rows_->SetRows(rows_->Current());
    if (rows_->Current()) song_.Measure(rows_->Current(), listFont);
}

void Browser::SetColumnWidth(int width) {
    const int widest = std::max(300, width);
    // The window is never wider than the widest row, with the list's frame and scroll bar.
    const int chrome =
        2 * lBrowser->frameWidth() + lBrowser->verticalScrollBar()->sizeHint().width();
    setMaximumWidth(widest + chrome);
    lBrowser->setColumnWidth(0, widest);
}

void Browser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lBrowser->setGeometry(0, 46, width(), height() - 46);
}

bool Browser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::FocusOut) TextSizeChanged();
    return QWidget::eventFilter(watched, event);
}

}  // namespace Gui
