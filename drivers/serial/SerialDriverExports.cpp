// The exports of the serial adapter driver. Sessions are keyed by a 32-bit id that the host
// hands back; an unknown id finds nothing and the call does nothing.
#include "SerialSession.h"
#include "TDrvBrindleForm.h"

#include <CorvixDriverContract.h>

#include <QApplication>
#include <QPointer>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

using namespace corvix::serial;

namespace {

// Keeps the integer read and write callbacks from SetupRegisterCallbacks for the settings form;
// the bool and string callbacks are ignored.
HostSettings g_settings;
// A QPointer entry turns null once its session is deleted, so FindSession then returns nullptr
// instead of a dangling pointer.
std::map<CorvixDriverHandle, QPointer<SerialSession>> g_sessions;
CorvixDriverHandle g_lastHandle = 0;

SerialSession* FindSession(CorvixDriverHandle handle)
{
    const auto found = g_sessions.find(handle);
    return found == g_sessions.end() ? nullptr : found->second.data();
}

CorvixDriverHandle AddSession(SerialSession* session)
{
    // Increments until the handle is nonzero and not in use. Wrapping past the largest value
    // therefore skips 0, which SetUpAndGoOnline returns to mean failure.
    do {
        ++g_lastHandle;
    } while (g_lastHandle == 0 || g_sessions.count(g_lastHandle) != 0);
    g_sessions[g_lastHandle] = session;
    return g_lastHandle;
}

}  // namespace

extern "C" {

CORVIX_EXPORT const char* CORVIX_STDCALL VelmoraCorvixDriverForDeviceNet(void)
{
    return "Velmora Corvix DeviceNet RS232 Interface - Ver:1.5";
}

CORVIX_EXPORT const char* CORVIX_STDCALL GetHelpText(void)
{
    // Windows-1252 quotation marks (0x93, 0x94), the closing one repeated at the end.
    return "Select this driver to use the Velmora Corvix DeviceNet RS232 interface (also referred "
           "to as \x93serial to DeviceNet adapter\x94)\x94";
}

CORVIX_EXPORT void CORVIX_STDCALL SetupRegisterCallbacks(CorvixReadIntegerFn readInteger,
                                                         CorvixWriteIntegerFn writeInteger,
                                                         CorvixReadBoolFn, CorvixWriteBoolFn,
                                                         CorvixReadStringFn, CorvixWriteStringFn)
{
    g_settings = {readInteger, writeInteger};
}

CORVIX_EXPORT CorvixDriverHandle CORVIX_STDCALL
SetUpAndGoOnline(void* /*ownerWindow*/, CorvixStatusCallback statusCallback,
                 int32_t* settingsLength, const char** settingsText)
{
    // Every export catches all exceptions, so none crosses the C boundary into the host.
    try {
        // A null length pointer counts as no settings. A nonzero length also needs a text pointer,
        // otherwise no session is created.
        const int32_t givenLength = settingsLength != nullptr ? *settingsLength : 0;
        if (givenLength != 0 && (settingsText == nullptr || *settingsText == nullptr)) return 0;
        // A negative length hands over the network's settings and still asks the user.
        const QByteArray given =
            givenLength != 0 ? QByteArray(*settingsText, std::abs(givenLength)) : QByteArray();
        auto session = std::make_unique<SerialSession>(statusCallback);
        if (givenLength > 0) {
            session->StartAdapter(ParseSettingsText(given));
            return AddSession(session.release());
        }
        // This point is reached with no settings or with a negative length; both cases need the
        // dialog.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return 0;  // no settings and no way to ask for them
        std::optional<LineSettings> chosen;
        {
            TDrvBrindleForm form(g_settings, QApplication::activeWindow());
            if (const std::optional<LineSettings> current = TryParseSettingsText(given))
                form.Preselect(*current);
            if (form.exec() == QDialog::Accepted) chosen = form.chosen();
        }
        if (!chosen) {
            // Cancel changes nothing: no session, and the network keeps the settings it had.
            if (givenLength < 0) *settingsLength = -givenLength;
            return 0;
        }
        // An empty port is still a valid choice: the session is stopped at once but registered
        // anyway, and its settings text is handed back.
        if (chosen->port.isEmpty()) {
            session->StopDriver();
        } else {
            session->StartAdapter(*chosen);
        }
        // The text is held in the session, so the pointer handed back through settingsText refers
        // to memory the session owns.
        session->settingsText = ComposeSettingsText(*chosen);
        if (settingsLength != nullptr && settingsText != nullptr) {
            *settingsLength = int32_t(session->settingsText.size());
            *settingsText = session->settingsText.constData();
        }
        return AddSession(session.release());
    } catch (...) {
        return 0;
    }
}

CORVIX_EXPORT void CORVIX_STDCALL NetWorkWho(CorvixDriverHandle driverHandle,
                                             CorvixBrowseCallback browseCallback)
{
    try {
        if (SerialSession* session = FindSession(driverHandle)) session->NetWorkWho(browseCallback);
    } catch (...) {
    }
}

CORVIX_EXPORT uint8_t CORVIX_STDCALL NetWorkRequest(CorvixDriverHandle driverHandle, uint32_t tag,
                                                    uint8_t macId, const char* pathText,
                                                    uint8_t service, uint32_t dataLength,
                                                    const uint8_t* data,
                                                    CorvixReplyCallback replyCallback)
{
    try {
        if (SerialSession* session = FindSession(driverHandle))
            session->NetWorkRequest(tag, macId, pathText, service, dataLength, data, replyCallback);
    } catch (...) {
    }
    // The result is 0 in every case; outcomes reach the host only through replyCallback.
    return 0;
}

CORVIX_EXPORT const char* CORVIX_STDCALL LastFaultText(CorvixDriverHandle driverHandle)
{
    try {
        if (SerialSession* session = FindSession(driverHandle))
            return session->lastFault().constData();
    } catch (...) {
    }
    // An unknown handle gets an empty string rather than a null pointer.
    return "";
}

CORVIX_EXPORT int32_t CORVIX_STDCALL CloseDriver(CorvixDriverHandle driverHandle)
{
    try {
        const auto found = g_sessions.find(driverHandle);
        // Closing an unknown or already closed handle does nothing and still returns 0.
        if (found == g_sessions.end()) return 0;
        QPointer<SerialSession> session = found->second;
        // The entry is erased before the session stops, so any export called with this handle from
        // now on finds nothing.
        g_sessions.erase(found);
        // The QPointer is null if the session has already been deleted, in which case there is
        // nothing left to stop.
        if (session) {
            session->StopDriver();
            // Inside one of its own callbacks or waits the session must outlive this call.
            if (session->isBusy())
                session->deleteLater();
            else
                delete session.data();
        }
    } catch (...) {
    }
    return 0;
}

}  // extern "C"
