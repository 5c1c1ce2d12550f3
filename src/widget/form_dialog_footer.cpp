/*
 * Centres the given row of buttons vertically in a white bar with rounded bottom corners, fixed in
 * height but free in width.
 */
#include "form_dialog_footer.h"

#include <QVBoxLayout>

namespace quelby {

FormDialogFooter::FormDialogFooter(QWidget *row, int height, QWidget *parent)
    : RoundedBox(Qt::white, 5, Corners::bottom, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(row, 0, Qt::AlignVCenter);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace quelby
