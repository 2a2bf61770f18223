/*
 * Finds tools among the shared libraries in a folder that match the platform's library file mask.
 * A library counts as a tool only if it exports the name function. FindTools and RunTool each load
 * every library again, and RunTool runs every library whose caption equals the one given, counting
 * the runs.
 */
#include "app/ToolHost.h"

#include "base/Files.h"
#include "base/SharedLibrary.h"

#include <QDir>

#include <optional>

namespace corvix {

namespace {

QStringList ToolFiles(const QString& toolsFolder)
{
    return FindFiles(QDir(toolsFolder).filePath(SharedLibrary::fileMask()), faAnyFile);
}

// The tool's caption, or nothing when the library is not a tool.
std::optional<QString> ToolCaption(const SharedLibrary& library)
{
    // A library without this export is not a tool. A null name text still makes it a tool, with an
    // empty caption.
    const auto name = library.function<CorvixToolNameFn>(CORVIX_EXPORT_TOOL_NAME);
    if (name == nullptr) {
        return std::nullopt;
    }
    const char* text = name();
    return QString::fromLocal8Bit(text != nullptr ? text : "");
}

}  // namespace

QStringList FindTools(const QString& toolsFolder)
{
    QStringList captions;
    for (const QString& file : ToolFiles(toolsFolder)) {
        SharedLibrary library(file);
        if (!library.isLoaded()) {
            continue;
        }
        if (const auto caption = ToolCaption(library)) {
            captions.append(*caption);
        }
    }
    return captions;
}

int RunTool(const QString& toolsFolder, const QString& caption, const ToolTarget& target)
{
    // The tool talks to a node through the driver: without both there is nothing to hand it.
    if (!target.online || target.selectedMacId < 0 || target.selectedMacId > 63) {
        return 0;
    }
    int ran = 0;
    for (const QString& file : ToolFiles(toolsFolder)) {
        SharedLibrary library(file);
        // Captions are compared exactly. A library whose caption matches but that lacks the run
        // export is skipped and not counted.
        if (!library.isLoaded() || ToolCaption(library) != caption) {
            continue;
        }
        if (const auto run = library.function<CorvixToolRunFn>(CORVIX_EXPORT_TOOL_RUN)) {
            run(target.driverHandle, target.driverModule,
                static_cast<uint32_t>(target.selectedMacId));
            ++ran;
        }
    }
    return ran;
}

}  // namespace corvix
