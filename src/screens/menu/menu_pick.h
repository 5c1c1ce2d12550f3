#pragma once

#include "models/pos_menu.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quelby {

class OrderProvider;
class ProviderTree;

// One product on its way to the open order from a tap on the menu or a
// scan: the weight prompt, the custom price prompt, then the modifiers form
// or the line itself. The widget that asked (the menu, the scanner) may be
// rebuilt while a prompt is up: the pick is carried by value from step to
// step, so that what the staff confirmed goes on without it. The next prompt
// or the form then opens over what the window shows, and the line goes to
// the engine only while it still holds the order the pick was made for.
struct MenuPick
{
    Q_DECLARE_TR_FUNCTIONS(quelby::MenuPick)

public:
    QPointer<ProviderTree> providers;
    QPointer<OrderProvider> engine;
    // The order open at the tap or scan: nothing goes on another one.
    QString orderId;
    // The widget that asked: prompts open over it and failures are told on
    // it while it exists; else over and on the navigator that held it.
    QPointer<QWidget> opener;
    QPointer<QWidget> host;
    PosMenu product;
    // A scanned option of a product that takes options: the line is the
    // product's, named after both.
    std::optional<PosMenu> option;
    qint64 weight = 0;
    double price = 0;
    // The modifiers as a form dialog (else the page of "/menu-add"), its
    // width, and whether it takes the window's height.
    bool formDialog = false;
    int formWidth = 750;
    bool formFullHeight = true;
    // Logs a failure of the addition and gives what the staff are told.
    std::function<QString(const std::exception &)> failureText;
    // Told to the opener's own state once the pick is over: the line added
    // or refused, the form opened, a prompt closed without a value. It is
    // the opener's function and checks that the opener still exists.
    std::function<void()> ended;

    // Goes on from the values the pick holds: asks for what is missing, or
    // opens the modifiers form, or adds the line.
    static void go(MenuPick pick);

private:
    static void ask(MenuPick pick, QWidget *form, const QString &word, std::shared_ptr<bool> confirmed);
    static QCoro::Task<> prompt(MenuPick pick, QWidget *form, QString title, std::shared_ptr<bool> confirmed);
    static QCoro::Task<> add(MenuPick pick);
    // Takes the product (and option) as the menu holds them now: a search
    // row, or a prompt opened before a menu reload, may hold older entries.
    void refresh();
    bool holdsOrder() const;
    QWidget *context() const;
    void tell(const QString &text) const;
    void end() const;
};

} // namespace quelby
