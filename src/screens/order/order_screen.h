#pragma once

#include "models/pos_enums.h"
#include "order_calls.h"
#include "widget/order_screen_arg.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace quelby {

class AppContext;
class BarcodeScanner;
class OrderBar;
class OrderProvider;
class ProviderTree;

// The page of one open order ("/order"): it loads the order into the order
// engine, shows one of four tabs under the order bar, and stacks the barcode
// layer over the tab.
class OrderScreen : public QWidget
{
    Q_OBJECT
public:
    OrderScreen(AppContext &context, ProviderTree &providers, OrderScreenArg arg, OrderCalls calls = {},
        QWidget *parent = nullptr);
    ~OrderScreen() override;

    OrderTab currentTab() const { return _tab; }
    OrderBar *bar() const { return _bar; }
    QWidget *body() const { return _body; }
    BarcodeScanner *scanner() const { return _scanner; }
    bool loading() const { return _loading; }

    // Switches to a tab, asking first when the current tab has a warning.
    void tabSelected(OrderTab tab, bool onlyIfOther = false, bool zoneMissing = false);
    // The warnings of the open order (only the current tab's own with
    // currentTabOnly).
    QStringList checkWarnings(bool currentTabOnly = false) const;
    // The back button: asks about the warnings, then leaves.
    void leave();

private:
    // Reads the order into the engine; keepBody leaves the tab on show in
    // place (no loader) unless the order came or went.
    QCoro::Task<> load(bool keepBody = false);
    // The restaurant's integration as the restaurant cache holds it now.
    std::optional<RestaurantIntegration> integration() const;
    void showTab(OrderTab tab);
    void rebuildBody();
    void back();

    AppContext &_context;
    ProviderTree &_providers;
    OrderProvider *_engine;
    OrderScreenArg _arg;
    OrderCalls _calls;
    OrderTab _tab;
    OrderBar *_bar;
    QStackedLayout *_stack;
    QPointer<QWidget> _body;
    BarcodeScanner *_scanner = nullptr;
    bool _loading = false;
    // The integration the order was last loaded with: a change reloads it.
    std::optional<RestaurantIntegration> _loadedWith;
};

} // namespace quelby
