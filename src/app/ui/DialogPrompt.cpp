/*
 * Puts UserPrompt's questions to the user through modal Qt dialogs. ask() builds a message box
 * from PromptButton values and maps the clicked button back to one. inputText() and chooseFiles()
 * wrap the input and file dialogs. Every dialog gets its parent from dialogParent(), so it opens
 * over the window the user is working in.
 */
#include "app/ui/DialogPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace corvix {

namespace {

// PromptIcon::None gives a box without an icon.
QMessageBox::Icon boxIcon(PromptIcon icon)
{
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString buttonCaption(PromptButton button)
{
    switch (button) {
        case PromptButton::Ok:
            return QMessageBox::tr("OK");
        case PromptButton::Cancel:
            return QMessageBox::tr("Cancel");
        case PromptButton::Yes:
            return QMessageBox::tr("&Yes");
        case PromptButton::No:
            return QMessageBox::tr("&No");
        case PromptButton::Retry:
            return QMessageBox::tr("&Retry");
        case PromptButton::Ignore:
            return QMessageBox::tr("&Ignore");
        case PromptButton::IgnoreAll:
            return QMessageBox::tr("Ignore A&ll");
        case PromptButton::Abort:
            return QMessageBox::tr("&Abort");
    }
    return {};
}

// The role decides where a button sits in the box. Ok and Yes count as accepting, Cancel and Abort
// as rejecting, and Retry, Ignore and IgnoreAll as other actions.
QMessageBox::ButtonRole buttonRole(PromptButton button)
{
    switch (button) {
        case PromptButton::Ok:
        case PromptButton::Yes:
            return QMessageBox::YesRole;
        case PromptButton::No:
            return QMessageBox::NoRole;
        case PromptButton::Cancel:
        case PromptButton::Abort:
            return QMessageBox::RejectRole;
        default:
            return QMessageBox::ActionRole;
    }
}

}  // namespace

QWidget* DialogPrompt::dialogParent() const
{
    // A dialog parented to the main window brings the main window up when it closes, and a
    // device window open in front of it then falls behind. The window the user works in is
    // the one to stay on top.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return parent_;
}

PromptButton DialogPrompt::ask(const QString& text, PromptIcon icon,
                               const QList<PromptButton>& buttons, const QString& caption)
{
    // An empty caption falls back to the program's own title.
    QMessageBox box(boxIcon(icon),
                    caption.isEmpty() ? QStringLiteral("Velmora Corvix for DeviceNet") : caption,
                    text, QMessageBox::NoButton, dialogParent());
    std::map<QAbstractButton*, PromptButton> chosen;
    // An empty button list still gets an OK button, so the box can always be closed.
    const QList<PromptButton> offered = buttons.isEmpty() ? QList{PromptButton::Ok} : buttons;
    for (const PromptButton button : offered) {
        QPushButton* push = box.addButton(buttonCaption(button), buttonRole(button));
        chosen[push] = button;
        // The first offered button is the default, the one Enter presses.
        if (button == offered.first()) {
            box.setDefaultButton(push);
        }
        // Each Cancel or No overrides an earlier escape button, so the last of them wins, and a
        // lone button is its own escape. For example, with {Yes, No, Cancel}, Enter gives Yes and
        // Escape gives Cancel.
        if (button == PromptButton::Cancel || button == PromptButton::No || offered.size() == 1) {
            box.setEscapeButton(push);
        }
    }
    box.exec();
    // Escape counts as a click on the escape button. A close that reports no button, or one not in
    // the map, falls through to the default below.
    const auto it = chosen.find(box.clickedButton());
    if (it != chosen.end()) {
        return it->second;
    }
    // The fallback answer is Cancel when it was offered, and otherwise the last offered button.
    return offered.contains(PromptButton::Cancel) ? PromptButton::Cancel : offered.last();
}

std::optional<QString> DialogPrompt::inputText(const QString& caption, const QString& prompt,
                                               const QString& initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, so the caller can tell it apart from accepted empty text.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QStringList DialogPrompt::chooseFiles(const FileDialogRequest& request)
{
    QFileDialog dialog(dialogParent(), request.caption, request.folder, request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    switch (request.mode) {
        case FileDialogRequest::Mode::OpenOne:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileDialogRequest::Mode::OpenMany:
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFiles);
            break;
        case FileDialogRequest::Mode::Save:
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (!request.fileName.isEmpty()) {
                dialog.selectFile(request.fileName);
            }
            break;
    }
    // A cancelled dialog gives an empty list, for every mode.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace corvix
