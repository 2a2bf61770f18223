/*
 * Keeps one help window for the whole program. ShowHelpTopic creates it on first use, loads the
 * page and brings it to the front. The window deletes itself on close, which nulls the guarded
 * pointer, so the next call builds a new one. AddHelpKey binds F1 in a given window to a function
 * the caller supplies.
 */
#include "app/ui/HelpBrowser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace corvix {

namespace {

const QString HomeTopic = QStringLiteral("welcometopic.htm");

class HelpWindow : public QWidget {
public:
    HelpWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Velmora Corvix Help"));
        browser_ = new QTextBrowser(this);
        browser_->setOpenExternalLinks(true);
        // Relative links inside a page resolve against the help folder.
        browser_->setSearchPaths({helpFolder()});
        auto* back = new QPushButton(QStringLiteral("&Back"), this);
        auto* home = new QPushButton(QStringLiteral("&Contents"), this);
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        // Back follows the browser's history; it starts disabled and is enabled only when there is
        // a page to go back to.
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(home, &QPushButton::clicked, this, [this] { open(HomeTopic); });
        back->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(home);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);
        resize(640, 560);
    }

    void open(const QString& topic)
    {
        const QString path = QDir(helpFolder()).filePath(topic);
        // A missing page shows a message naming the page and the folder instead of an empty view;
        // both are HTML-escaped so a name with markup characters shows as plain text.
        if (QFileInfo::exists(path)) {
            browser_->setSource(QUrl::fromLocalFile(path));
        } else {
            browser_->setHtml(QStringLiteral("<h2>Help page not found</h2><p>The page \"%1\" is "
                                             "missing from the help folder \"%2\".</p>")
                                  .arg(topic.toHtmlEscaped(),
                                       QDir::toNativeSeparators(helpFolder()).toHtmlEscaped()));
        }
    }

private:
    static QString helpFolder()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    }

    QTextBrowser* browser_;
};

// QPointer becomes null when the window is deleted on close.
QPointer<HelpWindow> TheHelpWindow;

}  // namespace

void ShowHelpTopic(const QString& topic)
{
    if (TheHelpWindow == nullptr) {
        TheHelpWindow = new HelpWindow;
    }
    TheHelpWindow->open(topic);
    TheHelpWindow->show();
    TheHelpWindow->raise();
    TheHelpWindow->activateWindow();
}

void AddHelpKey(QWidget& window, std::function<void()> show)
{
    auto* key = new QAction(&window);
    key->setShortcut(Qt::Key_F1);
    // WindowShortcut makes F1 work while focus is in any widget of that window; using the window
    // as connection context ends the link when the window is destroyed.
    key->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(key, &QAction::triggered, &window, std::move(show));
    window.addAction(key);
}

}  // namespace corvix
