#pragma once

#include "core/SerialAdapter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;
struct termios;

namespace corvix::sim {

class OpenWatch;

// The serial adapter on a pseudo-terminal: the driver opens the terminal's slave path as its
// serial port. Bytes go to and from the SerialAdapter state machine. When its last client lets
// go of the terminal, even by dying, the terminal gets back the settings it was made with, as a
// serial port that is opened afresh; what the adapter sends while nobody holds the terminal is
// lost, as on a cable to a port that is not open.
class PtyFrontEnd : public QObject {
    Q_OBJECT
public:
    // Opens the pseudo-terminal; throws CorvixError when the system has none to give.
    // linkPath, when not empty, becomes a symbolic link to the slave path.
    PtyFrontEnd(SimNetwork& network, bool lineRate, const QString& linkPath = {});
    ~PtyFrontEnd() override;

    QString slavePath() const { return slavePath_; }
    SerialAdapter& adapter() { return adapter_; }
    // How many have the terminal open now, as far as the system tells.
    int clientCount() const;

private:
    void readMaster();
    void clientsLeft();
    void service();
    std::int64_t nowUs() const { return clock_.nsecsElapsed() / 1000; }

    SerialAdapter adapter_;
    int master_ = -1;
    // Kept open so the master never sees a hang-up between driver sessions, and so the settings
    // of a client that died can be undone even when it left the terminal exclusive.
    int slave_ = -1;
    std::unique_ptr<termios> initialSettings_;
    OpenWatch* clients_ = nullptr;
    QString slavePath_;
    QString linkPath_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer timer_;
    QElapsedTimer clock_;
};

}  // namespace corvix::sim
