#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace corvix {

// The bold caption above a list or table of the scanner's windows.
QLabel* BoldCaption(const QString& text, QWidget* parent);

}  // namespace corvix
