// Work handed from one thread to another. The work goes through a queue under a standard mutex
// and Qt's queued call only wakes the receiving thread: a hand-over that the thread sanitizer can
// follow, which Qt's own locks are not.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <deque>
#include <functional>
#include <mutex>

namespace Gui {

// Work run one piece at a time on the thread this object lives in, in the order it was put.
// Work still waiting when the object is deleted is dropped.
class WorkQueue : public QObject {
    Q_OBJECT
public:
    void Put(std::function<void()> work);  // any thread
    // Returns once what the work that has run so far did is seen by the calling thread.
    void Settle();

private:
    Q_INVOKABLE void RunNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

// A thread of its own for a queue of work. Ending it lets the work under way finish and drops
// the rest.
class WorkThread {
public:
    explicit WorkThread(const QString& name);
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    void Put(std::function<void()> work) { queue_->Put(std::move(work)); }
    const QThread& Thread() const { return thread_; }

private:
    QThread thread_;
    WorkQueue* queue_;
};

}  // namespace Gui
