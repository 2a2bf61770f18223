#pragma once

#include "base/UserPrompt.h"

class QWidget;

namespace corvix {

// Puts the program's questions to the user in Qt dialogs, in front of the window the user works
// in; parent (the main window) when no window of the program is active.
class DialogPrompt : public UserPrompt {
public:
    explicit DialogPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    PromptButton ask(const QString& text, PromptIcon icon, const QList<PromptButton>& buttons,
                     const QString& caption = {}) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    QStringList chooseFiles(const FileDialogRequest& request) override;

private:
    QWidget* dialogParent() const;

    QWidget* parent_;
};

}  // namespace corvix
