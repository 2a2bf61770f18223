// The exports of the node setup tool: its caption for the Tools menu and Run, which shows the
// Node Commissioning window for the host's driver and selected node.
#include "nodesetup/CNodeCommissioningDlg.h"
#include "platform/LibraryExport.h"

#include <QApplication>
#include <QTimer>

#include <exception>

#ifdef _WIN32
#include <windows.h>
#endif

using corvix::nodesetup::CNodeCommissioningDlg;

namespace {

// Drivers offer no way to withdraw a request, and a silent node's request may still be
// answered after the window closed and the host unloaded this library. The reply entry point
// must stay callable then (it drops the reply, no window being open), so the library stays
// mapped once it has run. On Linux the link option -z nodelete does the same.
void KeepCodeMapped()
{
#ifdef _WIN32
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&KeepCodeMapped), &self);
#endif
}

}  // namespace

extern "C" {

CORVIX_EXPORT const char* CORVIX_STDCALL VelmoraCorvixToolForDeviceNet()
{
    return "Node Commissioning";
}

CORVIX_EXPORT void CORVIX_STDCALL Run(CorvixDriverHandle driverHandle, void* driverModule,
                                      uint32_t macId)
{
    // Without a driver there is no node to talk to; without a window system no window to show.
    if (driverModule == nullptr ||
        qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    try {
        KeepCodeMapped();
        const auto netWorkRequest = reinterpret_cast<CorvixNetWorkRequestFn>(
            corvix::platform::LibraryExport(driverModule, CORVIX_EXPORT_NETWORK_REQUEST));
        CNodeCommissioningDlg window(driverHandle, netWorkRequest,
                                     static_cast<uint8_t>(macId & 0xFF),
                                     QApplication::activeWindow());
        // The reads go out once the window is up: a driver may hold a request for seconds
        // while it lets events run, and the user should see the window (and may close it)
        // meanwhile.
        QTimer::singleShot(0, &window, [&window] { window.OnInitDialog(); });
        window.exec();
    } catch (const std::exception&) {
        // Nothing may escape into the host.
    }
}

}  // extern "C"
