/*
 * Shows a read's progress in an application-modal box that polls the read rather than being told.
 * Show sets the title, bar and text and starts a 1 ms timer. Follow must hand over the read's
 * atomic position and cancel flag before the first tick, or that tick finds no flag and closes the
 * box. Cancelling only sets the flag, and the next tick hides the box and emits Hidden.
 */
#include "app/ProgressDIalog.h"

#include <QCloseEvent>
#include <climits>

namespace Gui {

ProgressDIalog::ProgressDIalog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ProgressDIalog"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(342, 80);
    QFont small = font();
    small.setPixelSize(12);

    ProgressBar1 = new QProgressBar(this);
    Name(ProgressBar1, "ProgressBar1", tr("進行状況"), tr("ファイルをどこまで読み込んだか"));
    ProgressBar1->setGeometry(20, 14, 302, 15);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    sName = new MyStaticText(this);
    Name(sName, "sName", QString(), tr("いま行っている処理"));
    sName->setGeometry(20, 40, 221, 20);
    sName->setFont(small);

    PushButton1 = new MyPushButton(tr("キャンセル"), this);
    Name(PushButton1, "PushButton1", PushButton1->text(),
         tr("読み込みを中止します。読み込み前の状態には戻りません"));
    PushButton1->setGeometry(253, 40, 69, 20);
    PushButton1->setFont(small);
    // Not auto-default, so Return on the focused button does not cancel the read.
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, &ProgressDIalog::reject);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &ProgressDIalog::Tick);
}

void ProgressDIalog::SetBar(qint64 value, qint64 maximum) {
    shift_ = 0;
    // Halves the bar's units until the maximum fits in int: 5,000,000,000 bytes takes shift 2,
    // giving a range of 1,250,000,000. Tick shifts the read's position by the same amount.
    while ((maximum >> shift_) > INT_MAX)
        ++shift_;
    // A maximum of 0 shows a busy bar until the length is known.
    ProgressBar1->setRange(0, static_cast<int>(maximum >> shift_));
    ProgressBar1->setValue(static_cast<int>(value >> shift_));
}

void ProgressDIalog::Show(const QString& title, qint64 value, qint64 maximum, const QString& text) {
    setWindowTitle(title);
    SetBar(value, maximum);
    sName->setText(text);
    sName->setAccessibleName(text);
    Timer1->start();
    open();
}

void ProgressDIalog::SetParameter(qint64 value, qint64 maximum, const QString& text) {
    SetBar(value, maximum);
    sName->setText(text);
    sName->setAccessibleName(text);
}

void ProgressDIalog::Follow(std::atomic<int64_t>& progress, std::atomic<bool>& cancel) {
    progress_ = &progress;
    cancel_ = &cancel;
}

void ProgressDIalog::Tick() {
    if (!cancel_ || *cancel_) {
        Timer1->stop();
        hide();
        emit Hidden();
        return;
    }
    const qint64 value = progress_->load() >> shift_;
    // Skipped for a busy bar. The clamp shows a position past the maximum as a full bar.
    if (ProgressBar1->maximum() > 0)
        ProgressBar1->setValue(static_cast<int>(std::min<qint64>(value, ProgressBar1->maximum())));
}

void ProgressDIalog::reject() {
    // QDialog::reject is not called: the box stays open until Tick sees the flag.
    if (cancel_) *cancel_ = true;
    emit Canceled();
}

void ProgressDIalog::closeEvent(QCloseEvent* event) {
    // No close button: the dialog closes when the read is over.
    event->ignore();
}

}  // namespace Gui
