#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvix {

// Shows the program's help window at topic, a page of the "help" folder beside the executable
// ("welcometopic.htm"). One help window serves the whole program; it stays open beside the
// other windows.
void ShowHelpTopic(const QString& topic);

// F1 anywhere in the window runs show (which opens the window's help topic).
void AddHelpKey(QWidget& window, std::function<void()> show);

}  // namespace corvix
