#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;

namespace quelby {

class AppContext;
class ProviderTree;

// The approval a waiter needs for some actions. When the acting user (the
// waiter signed in by PIN, else the session's account) is a waiter and the
// point-of-sale setting that guards the action is 100, the action waits for
// an owner's or a manager's PIN in a form dialog; a correct PIN closes the
// dialog and runs it, a cancel runs nothing. Otherwise it runs at once.
class PassGate
{
    Q_DECLARE_TR_FUNCTIONS(quelby::PassGate)
public:
    static constexpr qint64 kAsk = 100;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 450;

    // Whether the action guarded by the setting's value needs the approval.
    static bool needsApproval(qint64 setting);
    static void run(QWidget *context, AppContext &app, ProviderTree &providers, qint64 setting,
        std::function<void()> action);
    // Asks for the approval whoever acts: the dialog "Enter authorization
    // PIN", 350 by 450, holding the approval form.
    static void ask(QWidget *context, AppContext &app, ProviderTree &providers, std::function<void()> action);
    static QString title();
};

} // namespace quelby
