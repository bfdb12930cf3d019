// The event browser: a second window listing the events of one track, one XF chunk or the whole
// song, one row each, drawn in aligned columns. Rows are built and measured on the song thread
// and shown through a model, so a song of a million events neither blocks nor fills the window
// with widgets. The rows can be searched (off the window's thread) and entered at a measure.
#pragma once

#include <QAbstractListModel>
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

#include "app/Controls.h"
#include "app/DisplayText.h"
#include "app/Settings.h"
#include "app/SongThread.h"

namespace Gui {

// The rows of lBrowser.
class BrowserRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void SetRows(Rows rows);
    const Rows& Current() const { return rows_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Rows rows_;
};

// Draws a row in the columns of its listing.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QObject* parent) : QStyledItemDelegate(parent), layout_(QFont()) {}
    void SetFont(const QFont& font);
    void SetColumns(const RowColumns& columns) { columns_ = columns; }
    const RowColumns& Columns() const { return columns_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont font_;
    RowLayout layout_;
    RowColumns columns_;
};

class Browser : public QWidget {
    Q_OBJECT
public:
    Browser(SongThread& song, const SlgSettings& settings, QWidget* parent = nullptr);
    ~Browser() override;

    // After a successful read: the pop-up rows of the song, "All Tracks" chosen and listed,
    // the window shown (without taking the focus from the window the read came from).
    void ShowBrowser(const SongFacts& song);
    // Before a read: the song is going away, so are its rows.
    void Clear();
    // Lists the current choice again (the settings changed how rows are written).
    void Relist();
    // Brings the window to the front with the focus (the menu item イベントブラウザ).
    void Reopen();

    // Find: shows the find bar; the next or previous row holding its text (wrapping around).
    void ShowFind();
    void FindNext() { Find(+1); }
    void FindPrevious() { Find(-1); }
    // Go to measure: asks for a measure and selects its first row.
    void GoToMeasure();
    // Selects the first row of a measure (see FirstRowOfMeasure); false when no row has a time.
    bool SelectMeasure(int32_t measure);

    QMenuBar* mBrowser;
    QAction* FindShow;
    QAction* FindNextAction;
    QAction* FindPreviousAction;
    QAction* GoToMeasureAction;
    MyPopupMenu* uTrack;
    QComboBox* ComboBox1;
    MyListBox* lBrowser;
    QWidget* gFind;
    QLineEdit* eFind;
    QPushButton* pFindPrevious;
    QPushButton* pFindNext;
    QLabel* sFound;
    QPushButton* pFindClose;
    BrowserRows* Model() const { return rows_; }
    const RowColumns& Columns() const { return delegate_->Columns(); }

signals:
    // A listing was started; one has ended (the pop-up is usable again).
    void ListingStarted();
    void ListingDone();
    // A search of the rows has ended and its row (if any) is selected.
    void FindDone();
    // Files were dropped on the window: the window reads them as the main window does.
    void FilesDropped(const QStringList& files);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The matches of one text in one listing, in row order.
    struct Matches {
        Rows rows;
        QString text;
        std::vector<int32_t> found;
    };

    void BuildFindBar();
    void BuildMenu();
    void Place();
    void ShowThread();
    void TextSizeChanged();
    void SetColumns(const RowColumns& columns);
    void SetTitle();
    QFont ListFont() const;
    // Searches for the text of eFind: step 0 keeps the current row when it holds the text,
    // +1 and -1 go to the next and previous one. Runs off the window's thread unless the
    // matches of the text are already known.
    void Find(int step);
    void Go(int step);
    void SelectRow(int row);
    void HideFind();
    void ForgetMatches();

    SongThread& song_;
    const SlgSettings& settings_;
    BrowserRows* rows_;
    RowDelegate* delegate_;
    int textSize_ = 0;  // 0: the desktop's normal size
    int trackCount_ = 0;
    QString songName_;
    QTimer* findDelay_;
    std::shared_ptr<std::atomic<bool>> searchStop_;
    QString searching_;    // the text being searched for (empty: none)
    int pendingStep_ = 0;  // where to go when that search ends
    std::shared_ptr<const Matches> matches_;
    // A million rows take a moment to search: on a thread of their own. Its results come back
    // through found_; it ends first, so a search under way never meets a browser half gone.
    WorkQueue found_;
    WorkThread search_{QStringLiteral("Find")};
};

}  // namespace Gui
