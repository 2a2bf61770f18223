/*
 * Looks up an export in a library that is already loaded, through GetProcAddress on Windows and
 * dlsym elsewhere, and returns nullptr for a null handle.
 */
#include "platform/LibraryExport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace corvix::platform {

void* LibraryExport(void* nativeHandle, const char* name)
{
    if (nativeHandle == nullptr) {
        return nullptr;
    }
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(nativeHandle), name));
#else
    return dlsym(nativeHandle, name);
#endif
}

}  // namespace corvix::platform
