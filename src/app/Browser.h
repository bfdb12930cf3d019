// The event browser: a second window listing the events of one track, one XF chunk or the whole
// song, one text row each. Rows are built and measured on the song thread and shown through a
// model, so a song of a million events neither blocks nor fills the window with widgets.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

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

// Draws a row with its tabs at the stops that RowLayout measures with.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QObject* parent) : QStyledItemDelegate(parent), layout_(QFont()) {}
    void SetFont(const QFont& font);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont font_;
    RowLayout layout_;
};

class Browser : public QWidget {
    Q_OBJECT
public:
    Browser(SongThread& song, const SlgSettings& settings, QWidget* parent = nullptr);

    // After a successful read: the pop-up rows of the song, "All Tracks" chosen and listed,
    // the window shown.
    void ShowBrowser(const SongFacts& song);
    // Before a read: the song is going away, so are its rows.
    void Clear();
    // Lists the current choice again (the settings changed how rows are written).
    void Relist();

    MyPopupMenu* uTrack;
    QComboBox* ComboBox1;
    MyListBox* lBrowser;
    BrowserRows* Model() const { return rows_; }

signals:
    // A listing was started; one has ended (the pop-up is usable again).
    void ListingStarted();
    void ListingDone();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowThread();
    void TextSizeChanged();
    void SetColumnWidth(int width);
    QFont ListFont() const;

    SongThread& song_;
    const SlgSettings& settings_;
    BrowserRows* rows_;
    RowDelegate* delegate_;
    int textSize_ = 9;
    int trackCount_ = 0;
};

}  // namespace Gui
