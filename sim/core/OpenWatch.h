#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace corvix::sim {

// Counts who holds one file open, from the kernel's open and close notices (inotify). A process
// that is killed still closes its files, so the count also falls when a client dies. Opens made
// before the watch began are not counted.
class OpenWatch : public QObject {
    Q_OBJECT
public:
    explicit OpenWatch(const QString& path, QObject* parent = nullptr);
    ~OpenWatch() override;

    // False when the system gives no notices for the file; the count then stays 0.
    bool isWatching() const { return fd_ >= 0; }
    int openCount() const { return opens_; }
    // Takes in the notices that arrived. When they leave nobody holding the file after someone
    // closed it, calls onAllClosed; not when a new open came in after the close, since the one
    // who opened may be using the file already.
    void update();

    std::function<void()> onAllClosed;

private:
    int fd_ = -1;
    int opens_ = 0;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace corvix::sim
