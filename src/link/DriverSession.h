#pragma once

#include "base/CallbackThunk.h"
#include "base/SharedLibrary.h"

#include <CorvixDriverContract.h>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvix {

// The driver status message: the status callback posts it to the session's owner (the network),
// from any thread.
constexpr int NetworkStatusMessage = 0xFDB;
void PostNetworkStatus(QObject* owner, uint32_t status);

// One network's hold on its driver library: the loaded library, the session the driver opened,
// the last network status it reported and the browse. It knows nothing of devices or files;
// the network document reacts to what it reports.
class DriverSession {
public:
    // owner gets the status message 0xFDB and is handed to the driver as its owner window;
    // whoAnswer gets every browse record the driver delivers.
    DriverSession(QObject* owner, std::function<void(int32_t, const uint8_t*)> whoAnswer);
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Loads the library and lets it set up and go online with settings (the driver's settings
    // text, replaced by the one the driver hands back). The user is told when the library
    // cannot be loaded ("The driver was prevented from loaded due to errors") or lacks the
    // set-up export ("Function missing in driver software").
    void Open(const QString& driverFile, QString& settings, bool registerSettings);
    // Closes the driver's session; the library stays loaded (see the .cpp). Nothing when none.
    void Close();
    // Asks the driver for every node; false, with the user told why, when it cannot.
    bool Who();
    // The driver's NetWorkRequest export; shows "DLL not found..." or "Function does not
    // exists in driver software" and returns nullptr when it cannot be had. Looked up for every
    // request: the network may have loaded another library meanwhile.
    CorvixNetWorkRequestFn RequestEntry() const;
    // The driver's one line on its last fault (which port or bridge, what failed); empty when
    // there is no session, the driver names none, or it cannot tell.
    QString LastFaultText() const;

    const SharedLibrary* Module() const { return module_.get(); }
    CorvixDriverHandle Handle() const { return handle_; }
    bool IsOnline() const { return Status == CORVIX_NET_ONLINE || Status == CORVIX_NET_NO_POWER; }

    // The last status the owner took from the driver's reports.
    uint32_t Status = 0;

private:
    QObject* owner_;
    std::function<void(int32_t, const uint8_t*)> whoAnswer_;
    std::unique_ptr<SharedLibrary> module_;
    CorvixDriverHandle handle_ = 0;
    CallbackThunk<CorvixStatusCallback> statusCallback_;
    CallbackThunk<CorvixBrowseCallback> whoCallback_;
};

}  // namespace corvix
