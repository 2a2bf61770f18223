#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvix {

class TDeviceNetWork;
class UserPrompt;

// Caption of a new network: "Untitled" with the lowest number no open network's caption uses,
// so closing Untitled2 of three makes the next new network Untitled2 again.
QString UntitledCaption(const QStringList& openCaptions);

// The open network loaded from or saved to the same file as path (links and relative paths
// resolved), or none. A network never saved matches no file.
TDeviceNetWork* NetworkWithFile(const QList<TDeviceNetWork*>& networks, const QString& path);

// The networks opening a file replaces: start-up networks still unchanged and never saved.
QList<TDeviceNetWork*> StartupNetworksToClose(const QList<TDeviceNetWork*>& networks);

// Before the program closes: asks for every modified network, in order, whether to save it.
// Yes saves, No goes on, Cancel stops. False when closing must not go on: the user cancelled,
// or a save failed or its file choice was cancelled (closing then would lose the edits).
bool SaveModifiedNetworks(const QList<TDeviceNetWork*>& networks, UserPrompt& prompt);

}  // namespace corvix
