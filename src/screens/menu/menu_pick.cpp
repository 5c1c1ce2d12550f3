#include "screens/menu/menu_pick.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/round_double.h"
#include "models/helpers/uuid_gen.h"
#include "orders/line_limits.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_add_form.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/snack_bar.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace quelby {

void MenuPick::go(MenuPick pick)
{
    // The staff may have opened another order while a prompt was up: what
    // they picked for one order never goes on another.
    if (!pick.providers || !pick.holdsOrder()) {
        logi(u"MenuPick: the order "_s + pick.orderId + u" is no longer open; "_s + pick.product.id
            + u" is not added"_s);
        pick.end();
        return;
    }
    pick.refresh();
    // The scanned option is what is weighed or priced; else the product.
    const PosMenu &entry = pick.option ? *pick.option : pick.product;
    // 1. Weight.
    if (entry.isWeight && pick.weight < 1) {
        auto confirmed = std::make_shared<bool>(false);
        auto *form = new MenuWeightForm([pick, confirmed](qint64 grams) {
            *confirmed = true;
            MenuPick next = pick;
            next.weight = grams;
            go(std::move(next));
        });
        ask(std::move(pick), form, tr("Weight"), std::move(confirmed));
        return;
    }
    // 2. Custom price: the entry's own price, else asked for.
    if (entry.isCustomPrice && !(pick.price > 0))
        pick.price = entry.price;
    if (entry.isCustomPrice && !(pick.price > 0)) {
        auto confirmed = std::make_shared<bool>(false);
        auto *form = new MenuPriceForm([pick, confirmed](double entered) {
            *confirmed = true;
            MenuPick next = pick;
            next.price = entered;
            go(std::move(next));
        });
        ask(std::move(pick), form, tr("Custom price"), std::move(confirmed));
        return;
    }
    // 3. Modifiers: a product with options or extras (a scanned option's
    // product only for its extras).
    const QList<PosMenu> children = pick.providers->restaurant().menu().value(pick.product.id);
    const bool needsForm = pick.option
        ? std::any_of(children.cbegin(), children.cend(), [](const PosMenu &c) { return !c.isOption; })
        : (pick.product.withOption || !children.isEmpty());
    if (needsForm) {
        QWidget *context = pick.context();
        pick.end();
        if (!context)
            return;
        MenuAddScreenArg arg {
            pick.product, children, pick.weight, pick.price, pick.option ? pick.option->id : QString()};
        if (!pick.formDialog) {
            if (Navigator *navigator = Navigator::of(context))
                navigator->push(routes::menuAdd, arg);
            return;
        }
        // A scan may come while another form is open: the modifiers take
        // its place.
        dismissFormDialog(context);
        const QString name = pick.product.name;
        FormDialogOptions options {
            .titleText = [name] { return name + u" - "_s + MenuPick::tr("Modifiers"); },
            .width = pick.formWidth};
        if (pick.formFullHeight)
            options.height = context->window() ? context->window()->height() : 800;
        fireAndForget(showFormDialog(context, name + u" - "_s + tr("Modifiers"),
                          new MenuAddForm(*pick.providers, std::move(arg), true), std::move(options)),
            u"MenuPick modifiers"_s);
        return;
    }
    // 4. The line itself.
    fireAndForget(add(std::move(pick)), u"MenuPick add"_s);
}

void MenuPick::ask(MenuPick pick, QWidget *form, const QString &word, std::shared_ptr<bool> confirmed)
{
    QString title = pick.product.name;
    if (pick.option)
        title += u' ' + pick.option->name;
    title += u" - "_s + word;
    fireAndForget(
        prompt(std::move(pick), form, std::move(title), std::move(confirmed)), u"MenuPick prompt"_s);
}

QCoro::Task<> MenuPick::prompt(MenuPick pick, QWidget *form, QString title, std::shared_ptr<bool> confirmed)
{
    QCoro::Task<> asking = showPromptDialog(pick.context(), title, form);
    co_await asking;
    // However the prompt closed without a value (its cancel, a tap outside a
    // narrow window's sheet, refused while another was up), the pick is
    // over; a value confirmed goes on from the prompt's own call.
    if (!*confirmed)
        pick.end();
}

QCoro::Task<> MenuPick::add(MenuPick pick)
{
    std::optional<QString> failure;
    try {
        // A scanned or typed weight and price are checked before any amount
        // is worked out from them.
        const PosMenu &entry = pick.option ? *pick.option : pick.product;
        requireLineWeight(pick.weight, entry.isWeight);
        requireLinePrice(pick.price);
        if (pick.option) {
            const PosMenu &parent = pick.product;
            double linePrice = pick.price > 0 ? pick.price : entry.price;
            if (entry.isWeight)
                linePrice = roundDouble(linePrice * static_cast<double>(pick.weight) / 100.0);
            PosOrderItem line(parent.id, parent.name + u' ' + entry.name, linePrice, 1, 1);
            line.menuParentId = parent.parentId;
            line.menuSubId = entry.id;
            line.weight = entry.isWeight ? pick.weight : 0;
            line.taxData = entry.taxData;
            const QString zero = QStringView(kZeroUuid).toString();
            QCoro::Task<bool> adding = pick.engine->addItemWithOptions({{zero, line}}, {{zero, {}}});
            co_await adding;
        } else {
            QCoro::Task<qint64> adding = pick.engine->addMenuItem(pick.product, pick.weight, pick.price);
            co_await adding;
        }
    } catch (const std::exception &e) {
        failure = pick.failureText ? pick.failureText(e) : QString::fromUtf8(e.what());
    }
    if (failure)
        pick.tell(*failure);
    pick.end();
}

void MenuPick::refresh()
{
    const auto &menu = providers->restaurant().menu();
    const auto current = [&menu](PosMenu &entry) {
        const auto siblings = menu.constFind(entry.parentId);
        if (siblings == menu.cend())
            return;
        for (const PosMenu &held : *siblings) {
            if (held.id == entry.id) {
                entry = held;
                return;
            }
        }
    };
    current(product);
    if (option)
        current(*option);
}

bool MenuPick::holdsOrder() const
{
    return engine && engine->order() && engine->order()->id == orderId;
}

QWidget *MenuPick::context() const
{
    return opener ? opener.data() : host.data();
}

void MenuPick::tell(const QString &text) const
{
    if (opener && opener->isVisible())
        SnackBar::open(opener, text);
    else if (host)
        SnackBar::open(host, text);
}

void MenuPick::end() const
{
    if (ended)
        ended();
}

} // namespace quelby
