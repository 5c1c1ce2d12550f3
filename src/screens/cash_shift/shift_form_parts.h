#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace quelby {

class CurrentTime;
class SmallButton;

// The pieces the shift forms share: the row with the live clock, the footer
// with the one red button, and how a shift is stored.
class ShiftFormParts
{
public:
    // "<caption> <clock>" side by side.
    static QWidget *clockRow(QLabel *caption, CurrentTime *clock);
    // The footer band holding one red button (or a stack of them) across its
    // width.
    static QWidget *footer(QWidget *button);

    // The page a form shows while it is busy: a centred loader.
    static QWidget *loaderPage();

    // The user a shift is opened for: the current waiter, else the signed-in
    // account; empty without either.
    static QString actingUserId();
    // Lays the form out: its fields above, the footer with its one button
    // below; in a dialog never wider than `dialogWidth`.
    static void frame(QWidget *form, QWidget *fields, SmallButton *button, bool isDialog, int dialogWidth);
    // Awaits the store operation of a form. A failure is logged under
    // "<action> DatabaseException" or "<action> error"; while the form exists
    // it runs `onFailure` and shows in a snack bar (a database failure in
    // general words, a store refusal such as "session_expired" as its code). True when the shift was
    // stored and the form still exists.
    static QCoro::Task<bool> store(
        QWidget *form, QString action, QCoro::Task<QString> storing, std::function<void()> onFailure);
    // Runs `start` once, when the form is first shown, so that what it
    // reports has a window to show in.
    static void whenFirstShown(QWidget *form, std::function<void()> start);
    // Logs a failed action of a form under "<action> DatabaseException" or
    // "<action> error" and, while the form exists, shows it in a snack bar.
    static void showFailure(QWidget *form, const QString &action, std::exception_ptr failure);
    // Awaits a read of a form; after a failure (reported as above) the
    // answer is none.
    template <class T>
    static QCoro::Task<std::optional<T>> read(QWidget *form, QString action, QCoro::Task<T> reading)
    {
        QPointer<QWidget> shown(form);
        std::exception_ptr failure;
        try {
            co_return co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        showFailure(shown, action, failure);
        co_return std::nullopt;
    }

    // After a stored shift: the form goes with its dialog, then `onSave`
    // runs, so what follows must not need the form.
    static void finish(QWidget *form, bool isDialog, std::function<void()> onSave);

    ShiftFormParts() = delete;
};

} // namespace quelby
