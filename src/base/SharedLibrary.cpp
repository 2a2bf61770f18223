/*
 * Wraps one native library handle, so an object holds at most one library and releases it on
 * destruction, on move-assignment or on a new load. load clears the error before it opens
 * anything, so errorString reports only the latest attempt. symbol and symbolOf both resolve
 * exports through platform::LibraryExport; symbolOf takes a handle that another object owns.
 */
#include "base/SharedLibrary.h"

#include "platform/LibraryExport.h"

#include <QDir>
#include <QFile>

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace corvix {

SharedLibrary::~SharedLibrary()
{
    unload();
}

// The source is left with a null handle, so its destructor unloads nothing and the library is
// closed only once.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    // Without this guard, a self-move would unload the very library being moved in and then take
    // back a null handle.
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool SharedLibrary::load(const QString& path)
{
    // A failed load still leaves the previous library unloaded and path_ set to the new path.
    unload();
    path_ = path;
    error_.clear();
#ifdef _WIN32
    handle_ = LoadLibraryW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()));
    if (handle_ == nullptr) {
        error_ = QStringLiteral("%1 could not be loaded (error %2)").arg(path).arg(GetLastError());
    }
#else
    // RTLD_NOW resolves every undefined symbol at open time, so a library with unresolved
    // dependencies fails here rather than on its first call. RTLD_LOCAL keeps its symbols out of
    // resolution for libraries loaded later.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = QString::fromLocal8Bit(dlerror());
    }
#endif
    return handle_ != nullptr;
}

void SharedLibrary::unload()
{
    if (handle_ != nullptr) {
#ifdef _WIN32
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
        // Clearing the handle makes unload idempotent, so the destructor does nothing after an
        // explicit unload.
        handle_ = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) const
{
    return symbolOf(handle_, name);
}

void* SharedLibrary::symbolOf(void* nativeHandle, const char* name)
{
    return platform::LibraryExport(nativeHandle, name);
}

QString SharedLibrary::fileMask()
{
#ifdef _WIN32
    return QStringLiteral("*.dll");
#else
    return QStringLiteral("*.so");
#endif
}

}  // namespace corvix
