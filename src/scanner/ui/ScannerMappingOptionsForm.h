#pragma once

#include <QDialog>

#include <cstdint>

class QRadioButton;

namespace corvix {

// "Automap Options": where Automap and "Automap on add" may start a message's data. Shows the
// scanner's MapAlignment; OK gives the chosen one.
class TScannerMappingOptionsForm : public QDialog {
    Q_OBJECT
public:
    // 0 pack, 1 byte, 2 word; any other value shows as double word.
    TScannerMappingOptionsForm(uint8_t alignment, QWidget* owner = nullptr);

    // 0, 1, 2 or 4 bytes, as chosen.
    uint8_t Alignment() const;

    // Shows the dialog for the alignment and stores the choice on OK; true when stored.
    static bool Edit(uint8_t& alignment, QWidget* owner);

private:
    QRadioButton* choices_[4];
};

}  // namespace corvix
