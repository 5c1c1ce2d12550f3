#pragma once

#include "models/pos_client.h"
#include "widget/order_screen_arg.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quelby {

class OrderProvider;
class ProviderTree;

// The order screen's tab switch: the tab, only when it is not the current
// one, and first the message that the address has no delivery zone.
using OrderTabSwitch = std::function<void(OrderTab tab, bool skipIfSame, bool zoneMissing)>;

// What the customer tab hands each of its three customer controls.
struct CustomerListArgs
{
    QString selectedId;
    bool collapsed = false; // folded to its search button
    bool greyed = false; // the folded search button drawn greyed
    bool disabled = false; // the folded search button cannot be tapped
    std::function<void(const QString &clientId)> onSelected;
    std::function<void(bool collapsed)> onToggle;
    std::function<void(bool on, const QString &startText)> onNewMode;
};

struct CustomerInfoArgs
{
    QString clientId;
    std::function<void()> onBack;
    std::function<void(const QString &clientId)> onClientChanged;
    OrderTabSwitch tabSelected;
    std::function<void(const std::optional<PosClient> &client)> onEditMode;
};

struct CustomerFormArgs
{
    std::optional<PosClient> client; // none: a new customer
    std::function<void()> onCancel;
    std::function<void(const QString &clientId)> onClientChanged;
    QString startText;
};

// The one place where the customer tab gets its customer controls (search
// and list, card, form). Until those controls are part of the terminal each
// is a plain named stand-in that keeps what it was given, so the tab's own
// rules can be driven through the same callbacks.
class CustomerControls
{
public:
    static QWidget *list(ProviderTree &providers, OrderProvider &engine, CustomerListArgs args);
    static QWidget *info(ProviderTree &providers, OrderProvider &engine, CustomerInfoArgs args);
    static QWidget *form(ProviderTree &providers, OrderProvider &engine, CustomerFormArgs args);

    CustomerControls() = delete;
};

// The stand-ins, each named after the control it stands for.
class CustomerListPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerListPlaceholder(CustomerListArgs args, QWidget *parent = nullptr);
    const CustomerListArgs &args() const { return _args; }

private:
    CustomerListArgs _args;
};

class CustomerInfoPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerInfoPlaceholder(CustomerInfoArgs args, QWidget *parent = nullptr);
    const CustomerInfoArgs &args() const { return _args; }

private:
    CustomerInfoArgs _args;
};

class CustomerFormPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerFormPlaceholder(CustomerFormArgs args, QWidget *parent = nullptr);
    const CustomerFormArgs &args() const { return _args; }

private:
    CustomerFormArgs _args;
};

} // namespace quelby
