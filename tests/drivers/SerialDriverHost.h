#pragma once

// The real serial driver library, loaded the way the program loads it, a host that records
// what the driver calls back, and the message box the driver shows.
#include "support/DriverHost.h"

#include <QApplication>
#include <QMessageBox>

namespace corvix::test {

struct SerialDriverLibrary : DriverLibrary {
    SerialDriverLibrary()
        : DriverLibrary(QStringLiteral(CORVIX_BIN_DIR "/Drivers/SerialAdapterDriver"))
    {
    }
};

using SerialHost = RecordingHost;

// The driver's own message box while it is shown; none when the driver shows none.
inline QMessageBox* FindDriverMessage()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box != nullptr && box->objectName() == QStringLiteral("SerialDriverMessage") &&
            box->isVisible())
            return box;
    }
    return nullptr;
}

}  // namespace corvix::test
