#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

class QLabel;
class QWidget;

namespace quelby {

class CurrentTime;
class SmallButton;

// The pieces the shift forms share: the row with the live clock, the footer
// with the one red button, and how a failed store operation is told.
class ShiftFormParts
{
    Q_DECLARE_TR_FUNCTIONS(ShiftFormParts)
public:
    // "<caption> <clock>" side by side.
    static QWidget *clockRow(QLabel *caption, CurrentTime *clock);
    // The footer band holding one red button across its width.
    static QWidget *footer(SmallButton *button);
    // Logs the failure under "<action> DatabaseException" or "<action>
    // error" and shows it in a snack bar: a database failure in general
    // words, any other failure as its own text.
    static void reportFailure(QWidget *form, const QString &action, const std::exception &error);
    static QString databaseErrorText();

    ShiftFormParts() = delete;
};

} // namespace quelby
