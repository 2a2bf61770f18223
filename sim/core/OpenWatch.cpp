/*
 * Counts opens of one path from inotify events, read in batches whenever the descriptor turns
 * readable, and calls onAllClosed when a batch ends at zero after a close.
 */
#include "core/OpenWatch.h"

#include <QSocketNotifier>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace corvix::sim {

OpenWatch::OpenWatch(const QString& path, QObject* parent) : QObject(parent)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    if (inotify_add_watch(fd_, path.toLocal8Bit().constData(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &OpenWatch::update);
}

OpenWatch::~OpenWatch()
{
    if (fd_ >= 0) ::close(fd_);
}

void OpenWatch::update()
{
    if (fd_ < 0) return;
    bool closed = false;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // Each event is a fixed header plus len name bytes, so both are skipped; copying the
            // header out avoids reading it misaligned from the char buffer.
            at += ssize_t(sizeof event + event.len);
            if ((event.mask & IN_OPEN) != 0) {
                ++opens_;
            } else if ((event.mask & IN_CLOSE) != 0 && opens_ > 0) {
                // The opens_ > 0 test drops closes of opens made before the watch began, so the
                // count never goes negative.
                --opens_;
                closed = true;
            }
        }
    }
    if (closed && opens_ == 0 && onAllClosed) onAllClosed();
}

}  // namespace corvix::sim
