#pragma once

#include "screens/login/user_dropdown.h"
#include "screens/pin/num_pad.h"
#include "screens/pin/num_pad_button.h"
#include "screens/pin/pin_form.h"
#include "widget/dropdown_box.h"
#include "widget/snack_bar.h"

#include <QTest>

namespace quelby::test {

// Types digits on a PIN pad, each key pressed and released.
inline void typePin(PinForm *pad, const QString &digits)
{
    for (const QChar digit : digits) {
        NumPadButton *key = pad->numPad()->key(QString(digit));
        QVERIFY(key);
        QTest::mousePress(key, Qt::LeftButton);
        QTest::mouseRelease(key, Qt::LeftButton);
    }
}

// Picks the entry of a user (the empty id: "Select user") as staff would.
inline void pickUser(UserDropdown *dropdown, const QString &userId)
{
    const QList<DropdownEntry> &entries = dropdown->box()->entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).value.toString() == userId) {
            emit dropdown->box()->activated(i);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry for ") + userId));
}

// The message of the snack bar shown in the widget's window; empty for none.
inline QString snackText(const QWidget *widget)
{
    const SnackBar *bar = SnackBar::current(widget);
    return bar ? bar->text() : QString();
}

} // namespace quelby::test
