/*
 * Translates the customer tab's argument structs into the option structs of the search list, the
 * customer card and the customer form. It keeps no state: each factory moves the arguments into a
 * new widget and returns it. A list already on show takes later values through the update function
 * instead of being built again.
 */
#include "screens/order/customer_controls.h"

#include "screens/customers/customer_form.h"
#include "screens/customers/customer_info.h"
#include "screens/customers/customer_list.h"

namespace quelby {

CustomerList *CustomerControls::list(ProviderTree &providers, OrderProvider &engine, CustomerListArgs args)
{
    return new CustomerList(providers, engine,
        {.selectedClientId = std::move(args.selectedId),
            .collapsed = args.collapsed,
            .newMode = args.greyed,
            .customerFixed = args.disabled,
            .onSelected = std::move(args.onSelected),
            .onListToggle = std::move(args.onToggle),
            .onNewMode = std::move(args.onNewMode)});
}

// Passes on the id and the three flags only. The callbacks in the arguments are ignored here, so
// those given when the list was created stay in force.
void CustomerControls::update(CustomerList &list, const CustomerListArgs &args)
{
    list.setSelectedClientId(args.selectedId);
    list.setNewMode(args.greyed);
    list.setCustomerFixed(args.disabled);
    list.setCollapsed(args.collapsed);
}

CustomerInfo *CustomerControls::info(ProviderTree &providers, OrderProvider &engine, CustomerInfoArgs args)
{
    // The card reports a plain client while the tab expects an optional one, so a small lambda
    // converts. It is made only when the tab gave a handler; otherwise the option stays an empty
    // function instead of a wrapper that would throw when called.
    std::function<void(const PosClient &)> onEdit;
    if (args.onEditMode)
        onEdit = [edit = std::move(args.onEditMode)](const PosClient &client) { edit(client); };
    return new CustomerInfo(providers, engine,
        {.clientId = std::move(args.clientId),
            .onBack = std::move(args.onBack),
            .onClientChanged = std::move(args.onClientChanged),
            .onTabSelected = std::move(args.tabSelected),
            .onEditMode = std::move(onEdit)});
}

CustomerForm *CustomerControls::form(ProviderTree &providers, OrderProvider &engine, CustomerFormArgs args)
{
    return new CustomerForm(providers, engine,
        {.client = std::move(args.client),
            .onCancel = std::move(args.onCancel),
            .onSave = std::move(args.onClientChanged),
            .search = std::move(args.startText)});
}

} // namespace quelby
