/*
 * Holds the rules for the list of open networks as free functions over TDeviceNetWork pointers,
 * with no state of their own. Only SaveModifiedNetworks asks the user anything, and it does so
 * through the UserPrompt it is handed.
 */
#include "app/NetworkListRules.h"

#include "base/UserPrompt.h"
#include "network/DeviceNetWork.h"

#include <QFileInfo>

namespace corvix {

QString UntitledCaption(const QStringList& openCaptions)
{
    int number = 1;
    // For example, with Untitled1 and Untitled3 open, the loop stops at 2 and returns Untitled2.
    while (openCaptions.contains(QStringLiteral("Untitled%1").arg(number))) {
        ++number;
    }
    return QStringLiteral("Untitled%1").arg(number);
}

TDeviceNetWork* NetworkWithFile(const QList<TDeviceNetWork*>& networks, const QString& path)
{
    // canonicalFilePath() is empty for a path that does not exist, so a missing file matches no
    // network.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty()) {
        return nullptr;
    }
    for (TDeviceNetWork* network : networks) {
        if (!network->FilePath.isEmpty() &&
            QFileInfo(network->FilePath).canonicalFilePath() == wanted) {
            return network;
        }
    }
    return nullptr;
}

QList<TDeviceNetWork*> StartupNetworksToClose(const QList<TDeviceNetWork*>& networks)
{
    QList<TDeviceNetWork*> result;
    for (TDeviceNetWork* network : networks) {
        // Both conditions must hold: a start-up network that has been edited is kept open.
        if (network->IsStartupNetwork && network->IsSaved()) {
            result.append(network);
        }
    }
    return result;
}

bool SaveModifiedNetworks(const QList<TDeviceNetWork*>& networks, UserPrompt& prompt)
{
    for (TDeviceNetWork* network : networks) {
        if (network->IsSaved()) {
            continue;
        }
        const PromptButton answer = prompt.yesNoCancel(
            network->Caption + QStringLiteral(" has been modified, do you want to save?"));
        if (answer == PromptButton::Cancel) {
            return false;
        }
        // A No answer falls through to the next network. A failed save stops at once, so later
        // networks are never asked about.
        if (answer == PromptButton::Yes && !network->SaveNetwork()) {
            return false;
        }
    }
    return true;
}

}  // namespace corvix
