// The progress dialog of a read: a bar that a fast timer moves to the reader's position, the
// reader's text and "キャンセル". It closes itself once the read is over or cancelled.
#pragma once

#include <QDialog>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <cstdint>

#include "app/Controls.h"

namespace Gui {

class ProgressDIalog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDIalog(QWidget* parent = nullptr);

    // Sets the title, the bar and the text and shows the dialog without waiting.
    void Show(const QString& title, qint64 value, qint64 maximum, const QString& text);
    void SetParameter(qint64 value, qint64 maximum, const QString& text);
    // The read's position and its cancel flag, which the timer reads and the button sets.
    void Follow(std::atomic<int64_t>& progress, std::atomic<bool>& cancel);

    QProgressBar* ProgressBar1;
    MyStaticText* sName;
    MyPushButton* PushButton1;
    QTimer* Timer1;

signals:
    // The user asked to stop the read (the cancel flag is already set).
    void Canceled();
    // The dialog has closed at the end of the read.
    void Hidden();

public slots:
    // Escape and the cancel button both cancel the read.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Tick();
    void SetBar(qint64 value, qint64 maximum);
    int shift_ = 0;  // the bar counts in int: large files are counted in units of 2^shift bytes
    std::atomic<int64_t>* progress_ = nullptr;
    std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace Gui
