#pragma once

#include "models/pos_client.h"
#include "widget/order_screen_arg.h"

#include <functional>
#include <optional>

namespace quelby {

class CustomerForm;
class CustomerInfo;
class CustomerList;
class OrderProvider;
class ProviderTree;

// The order screen's tab switch: the tab, only when it is not the current
// one, and first the message that the address has no delivery zone.
using OrderTabSwitch = std::function<void(OrderTab tab, bool skipIfSame, bool zoneMissing)>;

// What the customer tab hands each of its three customer controls.
struct CustomerListArgs
{
    QString selectedId {};
    bool collapsed = false; // folded to its search button
    bool greyed = false; // the folded search button drawn greyed
    bool disabled = false; // the folded search button cannot be tapped
    std::function<void(const QString &clientId)> onSelected {};
    std::function<void(bool collapsed)> onToggle {};
    std::function<void(bool on, const QString &startText)> onNewMode {};
};

struct CustomerInfoArgs
{
    QString clientId {};
    std::function<void()> onBack {};
    std::function<void(const QString &clientId)> onClientChanged {};
    OrderTabSwitch tabSelected {};
    std::function<void(const std::optional<PosClient> &client)> onEditMode {};
};

struct CustomerFormArgs
{
    std::optional<PosClient> client {}; // none: a new customer
    std::function<void()> onCancel {};
    std::function<void(const QString &clientId)> onClientChanged {};
    QString startText {};
};

// The one place where the customer tab gets its customer controls (search
// and list, card, form) and turns what it hands them into their options.
class CustomerControls
{
public:
    static CustomerList *list(ProviderTree &providers, OrderProvider &engine, CustomerListArgs args);
    // The list stays while it is shown (its search and results with it):
    // later values reach it here, folding it with its animation.
    static void update(CustomerList &list, const CustomerListArgs &args);
    static CustomerInfo *info(ProviderTree &providers, OrderProvider &engine, CustomerInfoArgs args);
    static CustomerForm *form(ProviderTree &providers, OrderProvider &engine, CustomerFormArgs args);

    CustomerControls() = delete;
};

} // namespace quelby
