#pragma once

#include <QWidget>

namespace quelby {

class SmallButton;

// Holds a button in a row: at the button's own width while the share is
// below 1, otherwise that share of the row's free width.
class AlterableItem : public QWidget
{
    Q_OBJECT
public:
    AlterableItem(SmallButton *button, int share, QWidget *parent = nullptr);
};

} // namespace quelby
