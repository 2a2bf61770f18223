/*
 * Saves test pictures only when CORVIX_SCREENSHOT_DIR is set. Both overloads ask PicturePath for a
 * target, which also creates the folder, and return without drawing anything when that target is
 * empty.
 */
#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace corvix::test {

namespace {

// Where the picture of that name goes; empty when no pictures are wanted.
QString PicturePath(const QString& name)
{
    const QString folder = qEnvironmentVariable("CORVIX_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        return {};
    }
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

}  // namespace

void SaveScreenshot(QWidget& window, const QString& name)
{
    const QString path = PicturePath(name);
    if (path.isEmpty()) {
        return;
    }
    // Showing, raising and processing pending events first lets the window lay itself out and
    // paint before grab() copies it.
    window.show();
    window.raise();
    QApplication::processEvents();
    window.grab().save(path);
}

void SaveScreenshot(const QImage& picture, const QString& name)
{
    const QString path = PicturePath(name);
    if (!path.isEmpty()) {
        picture.save(path);
    }
}

}  // namespace corvix::test
