// The exports of the gateway driver: sessions keyed by the owner window, each handed to the host
// as a small session id.
#include "gateway/GatewaySession.h"
#include "gateway/SetupDialog.h"

#include <exception>
#include <vector>

using namespace corvix::gateway;

namespace {

// CIP general status codes sent as the single data byte of the error reply for a refused request;
// they are objects so that their addresses can be handed to the callback.
const uint8_t PathSegmentError = 0x04;
const uint8_t PathDestinationUnknown = 0x05;

// Every live session as a raw pointer; CloseDriver takes a session out before deleting it or
// leaving it to delete itself.
std::vector<GatewaySession*>& Sessions()
{
    static std::vector<GatewaySession*> sessions;
    return sessions;
}

// Handle 0 never matches, so the 0 that a failed SetUpAndGoOnline returns finds no session.
GatewaySession* FindByHandle(CorvixDriverHandle handle)
{
    for (GatewaySession* session : Sessions())
        if (handle != 0 && session->handle() == handle) return session;
    return nullptr;
}

// A second set-up from the same owner window reuses its session; otherwise handles count up from
// 1.
GatewaySession* SessionFor(void* ownerWindow)
{
    static CorvixDriverHandle nextHandle = 0;
    for (GatewaySession* session : Sessions())
        if (session->ownerWindow() == ownerWindow) return session;
    // Handle 0 is skipped when the counter wraps, since the exports use 0 for failure.
    if (++nextHandle == 0) ++nextHandle;
    auto* session = new GatewaySession(nextHandle, ownerWindow);
    Sessions().push_back(session);
    return session;
}

// Every export ends here on an error: the host only ever sees status codes.
template <typename Result, typename Work>
Result Guarded(Result failed, Work work)
{
    // Only std::exception is caught; the host then gets the failed value instead.
    try {
        return work();
    } catch (const std::exception&) {
        return failed;
    }
}

}  // namespace

extern "C" {

CORVIX_EXPORT const char* CORVIX_STDCALL VelmoraCorvixDriverForDeviceNet()
{
    return "EtherNet/IP to DeviceNet Driver - Ver:1.6";
}

CORVIX_EXPORT const char* CORVIX_STDCALL GetHelpText()
{
    return "Access DeviceNet through a EtherNet/IP to DeviceNet bridge";
}

// Settings come from the caller's text when it is given and parses, otherwise from the setup
// dialog. Without settings the session reports offline and its handle is still returned: later
// requests get a connection error reply, and a browse still gets its one-byte records.
CORVIX_EXPORT CorvixDriverHandle CORVIX_STDCALL
SetUpAndGoOnline(void* ownerWindow, CorvixStatusCallback statusCallback, int32_t* settingsLength,
                 const char** settingsText)
{
    return Guarded<CorvixDriverHandle>(0, [&] {
        GatewaySession* session = SessionFor(ownerWindow);
        session->setStatusCallback(statusCallback);
        std::optional<GatewaySettings> settings;
        if (settingsLength && settingsText && *settingsLength > 0 && *settingsText)
            settings = GatewaySettings::parse(QByteArray(*settingsText, *settingsLength));
        if (!settings) settings = RunSetupDialog(ownerWindow);
        if (!settings) {
            session->reportStatus(CORVIX_NET_OFFLINE);
            return session->handle();
        }
        session->goOnline(*settings);
        // The caller's pointers are set to the session's own settings text, which stays valid
        // until the next goOnline on that session or its deletion.
        if (settingsLength && settingsText) {
            *settingsLength = int32_t(session->settingsText().size());
            *settingsText = session->settingsText().constData();
        }
        return session->handle();
    });
}

// An unknown handle gets no browse and no callback.
CORVIX_EXPORT void CORVIX_STDCALL NetWorkWho(CorvixDriverHandle driverHandle,
                                             CorvixBrowseCallback browseCallback)
{
    Guarded(0, [&] {
        if (GatewaySession* session = FindByHandle(driverHandle)) session->browse(browseCallback);
        return 0;
    });
}

CORVIX_EXPORT uint8_t CORVIX_STDCALL NetWorkRequest(CorvixDriverHandle driverHandle, uint32_t tag,
                                                    uint8_t macId, const char* pathText,
                                                    uint8_t service, uint32_t dataLength,
                                                    const uint8_t* data,
                                                    CorvixReplyCallback replyCallback)
{
    // Always returns 0; results reach the host only through replyCallback.
    return Guarded<uint8_t>(0, [&] {
        GatewaySession* session = FindByHandle(driverHandle);
        if (!session) return uint8_t(0);
        Request request;
        request.tag = tag;
        request.macId = macId;
        request.service = service;
        request.replyCallback = replyCallback;
        if (dataLength > 0 && data)
            request.data = QByteArray(reinterpret_cast<const char*>(data), qsizetype(dataLength));
        const auto path = PathBytesFromText(pathText);
        // The path must parse as text and also form a valid padded path, so that a bad one never
        // reaches the table.
        const bool pathOk = path && PaddedPath(*path);
        // A bad path gets status 0x04 even when the MAC ID is also out of range; only a good path
        // with a MAC ID at or above CORVIX_MAC_ID_COUNT gets 0x05.
        if (!pathOk || macId >= CORVIX_MAC_ID_COUNT) {
            // Never sent: the caller learns at once why, instead of waiting for a time-out.
            if (replyCallback)
                replyCallback(tag, CORVIX_TRANSFER_SUCCESS, CORVIX_SERVICE_ERROR_REPLY, 1,
                              pathOk ? &PathDestinationUnknown : &PathSegmentError);
            return uint8_t(0);
        }
        request.path = *path;
        session->request(std::move(request));
        return uint8_t(0);
    });
}

CORVIX_EXPORT int32_t CORVIX_STDCALL CloseDriver(CorvixDriverHandle driverHandle)
{
    return Guarded<int32_t>(0, [&] {
        auto& sessions = Sessions();
        for (auto it = sessions.begin(); it != sessions.end(); ++it) {
            // Handle 0 closes nothing.
            if ((*it)->handle() != driverHandle || driverHandle == 0) continue;
            GatewaySession* session = *it;
            // The session leaves the list before close(), so later calls with this handle find
            // nothing; the loop breaks at once because erase made the iterator invalid.
            sessions.erase(it);
            // Called from inside one of the session's own notifications, close() returns false and
            // the session deletes itself once that notification ends.
            if (session->close()) delete session;
            break;
        }
        return 0;
    });
}

CORVIX_EXPORT const char* CORVIX_STDCALL LastFaultText(CorvixDriverHandle driverHandle)
{
    return Guarded<const char*>("", [&] {
        // One buffer for every session: it holds until the next call asks again.
        static QByteArray text;
        const GatewaySession* session = FindByHandle(driverHandle);
        text = session ? session->faultText() : QByteArray();
        return text.constData();
    });
}

}  // extern "C"
