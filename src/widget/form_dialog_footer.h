#pragma once

#include "rounded_box.h"

namespace quelby {

// The white button bar at the bottom of form dialogs: 62 high for one row of
// buttons, 110 for two; 20 pixels of space at each side.
class FormDialogFooter : public RoundedBox
{
    Q_OBJECT
public:
    FormDialogFooter(QWidget *row, int height, QWidget *parent = nullptr);
};

} // namespace quelby
