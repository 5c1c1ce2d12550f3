/*
 * Builds two pages of input controls with fixed sample values: plain form fields, and the sign-in
 * fields with the choosers. Both are filled directly in code, without a database or provider tree.
 * The values preselected in the lists match entries supplied beside them, so a changed id has to
 * be changed in both places.
 */
#include "gallery.h"
#include "models/pos_order_type.h"
#include "models/pos_user.h"
#include "widget/courier_dropdown.h"
#include "widget/fiscal_regime_dropdown.h"
#include "widget/flex_row.h"
#include "widget/form_button_group.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/form_input_time.h"
#include "widget/lang_dropdown.h"
#include "widget/login_input.h"
#include "widget/order_type_dropdown.h"
#include "widget/rounded_box.h"
#include "widget/select_restaurant_dropdown.h"
#include "widget/theme.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// Stands in for the server request. The coroutine never awaits anything, so its answer is complete
// as soon as it is called and the page has no reply to wait for. The tax id passed in is ignored.
QCoro::Task<FiscalRegimeResponse> sampleRegimes(const QString &)
{
    FiscalRegimeResponse answer;
    FiscalRegime general;
    general.name = u"General de Ley Personas Morales"_s;
    general.value = u"601"_s;
    answer.items.append(general);
    co_return answer;
}

QWidget *fields()
{
    auto *name = new FormInput({.value = u"Ana"_s, .label = u"Full name"_s, .maxLines = 1});
    auto *phone = new FormInput({.label = u"Telephone"_s, .hint = u"0"_s, .left = 10, .maxLines = 1});
    // No maxLines here, unlike the other text inputs of this page, since this one is meant to show
    // wrapping.
    auto *note = new FormInput({.value = u"A comment long enough to wrap onto a second line of the field "
                                         "when the window is narrow"_s,
        .label = u"Notes"_s});
    // The validator refuses whatever text it gets, so the error look does not depend on the sample
    // value.
    auto *wrong = new FormInput(
        {.value = u"not-an-email"_s, .label = u"E-mail"_s, .maxLines = 1, .validator = [](const QString &) {
             return u"Enter a valid e-mail"_s;
         }});
    // Nobody types in a gallery page, so the check is run by hand to bring the error up.
    wrong->validate();
    auto *date = new FormInputDate({.value = u"2024-03-05"_s, .label = u"Date"_s});
    auto *time = new FormInputTime({.value = u"2024-03-05 21:07:00"_s});
    // Value 2 selects the second entry, "Table 2".
    auto *dropdown = new FormDropdown({.value = 2,
        .label = u"Seat"_s,
        .left = 10,
        .items = {{.value = 1, .text = u"Table 1"_s}, {.value = 2, .text = u"Table 2"_s}}});
    // The values run from 1 to 20, so the 15 given to the button group below is one of them.
    QVariantList guests;
    for (int i = 1; i <= 20; ++i)
        guests << i;
    return column(u"Form fields"_s,
        {new FlexRow({name, phone}), note, wrong, new FlexRow({date, time, dropdown}),
            new FormButtonGroup(15, guests, {})});
}

QWidget *choosers()
{
    auto *signIn = new RoundedBox(Theme::lightGreen);
    auto *layout = new QVBoxLayout(signIn);
    layout->addWidget(new LoginInput({.value = u"ana@example.com"_s, .hint = u"E-mail"_s}));
    layout->addWidget(
        new LoginInput({.value = u"secret"_s, .hint = u"Password"_s, .obscure = true, .error = true}));
    layout->addWidget(new LoginInput({.hint = u"Empty with hint"_s}));
    layout->addWidget(new SelectRestaurantDropdown(
        u"r2"_s, {{u"r1"_s, u"Casa Pepe"_s}, {u"r2"_s, u"Trattoria Roma"_s}}, {}));
    layout->addWidget(new LangDropdown({}, u"it"_s));

    // The value 601 is the one sampleRegimes() returns; with another value here the fetched list
    // would hold no matching entry.
    auto *regime
        = new FiscalRegimeDropdown({.taxId = u"XAXX010101000"_s, .value = u"601"_s, .fetch = sampleRegimes});

    auto *orderTypes = new OrderTypeDropdown({});
    PosOrderType hall;
    hall.id = 1;
    hall.name = u"Hall"_s;
    hall.displayPos = true;
    orderTypes->setOrderTypes({hall});
    orderTypes->setCounts({{-1, 7}, {0, 5}});
    auto *dark = new RoundedBox(Theme::main);
    auto *darkLayout = new QVBoxLayout(dark);
    darkLayout->addWidget(orderTypes);

    // Three ids have to agree: the value "u1" is the rider's id, and the rider's restaurant list
    // holds the "r1" given in setRestaurantData().
    auto *courier = new CourierDropdown({.value = u"u1"_s});
    PosUser rider(u"u1"_s, u"Luis"_s, Role::courier, 1);
    rider.restaurantIds = {u"r1"_s};
    rider.courierType = CourierType::car;
    courier->setRestaurantData({.waiters = {rider}, .restaurantId = u"r1"_s, .enableExternalCourier = true});
    // The same control without any waiters: the value names the external courier, which is enabled
    // in the data below.
    auto *external = new CourierDropdown({.value = u"external"_s});
    external->setRestaurantData({.restaurantId = u"r1"_s, .enableExternalCourier = true});

    return column(u"Sign-in fields and choosers"_s, {signIn, regime, dark, new FlexRow({courier, external})});
}

} // namespace

QList<Sheet> formSheets()
{
    // Neither sheet opens anything over its page or declares an expected message or spinner, so
    // either one showing up counts as a fault.
    return {{u"form_fields"_s, fields, {}}, {u"choosers"_s, choosers, {}}};
}

} // namespace quelby::gallery
