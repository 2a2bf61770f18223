#pragma once

namespace corvix::platform {

// The address of an export of a library that is already loaded, found by name through its
// native handle (what the contract hands around as a module handle); nullptr when the handle is
// null or the library lacks the export. A tool reaches the driver the host has loaded this way.
void* LibraryExport(void* nativeHandle, const char* name);

}  // namespace corvix::platform
