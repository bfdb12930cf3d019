/*
 * Put stores work under the mutex and posts a queued RunNext call to the queue's thread. Each
 * RunNext runs one piece outside the lock and then takes the lock again. Settle taking that same
 * lock is what makes the work's effects visible to its caller.
 */
#include "app/WorkQueue.h"

namespace Gui {

void WorkQueue::Put(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(this, "RunNext", Qt::QueuedConnection);
}

void WorkQueue::Settle() {
    std::lock_guard<std::mutex> lock(mutex_);
}

void WorkQueue::RunNext() {
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (work_.empty()) return;
        work = std::move(work_.front());
        work_.pop_front();
    }
    work();
    // Drops the function and its captures before the trailing lock, so their destruction is
    // ordered before a later Settle too.
    work = nullptr;
    // What the work did is handed on with the lock (see Settle).
    std::lock_guard<std::mutex> lock(mutex_);
}

WorkThread::WorkThread(const QString& name) : queue_(new WorkQueue) {
    thread_.setObjectName(name);
    queue_->moveToThread(&thread_);
    thread_.start();
}

WorkThread::~WorkThread() {
    thread_.quit();
    thread_.wait();
    queue_->Settle();
    delete queue_;
}

}  // namespace Gui
