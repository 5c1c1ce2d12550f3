#include "screens/cash_shift/shift_form_parts.h"

#include "database/database_exception.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "screens/cash_shift/current_time.h"
#include "widget/form_dialog_footer.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kFooterHeight = 62;

} // namespace

QWidget *ShiftFormParts::clockRow(QLabel *caption, CurrentTime *clock)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);
    layout->addWidget(caption);
    layout->addWidget(clock);
    layout->addStretch();
    return row;
}

QWidget *ShiftFormParts::footer(SmallButton *button)
{
    return new FormDialogFooter(button, kFooterHeight);
}

QString ShiftFormParts::databaseErrorText()
{
    return tr("An error occured while recieving data");
}

void ShiftFormParts::reportFailure(QWidget *form, const QString &action, const std::exception &error)
{
    if (dynamic_cast<const DatabaseException *>(&error)) {
        loge(action + u" DatabaseException"_s, error);
        SnackBar::open(form, databaseErrorText());
        return;
    }
    loge(action + u" error"_s, error);
    // The refusals of the store ("session_expired") carry their code as text.
    SnackBar::open(form, QString::fromUtf8(error.what()));
}

} // namespace quelby
