#pragma once

#include "models/pos_client.h"
#include "screens/customers/customer_tabs.h"
#include "widget/order_screen_arg.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace quelby {

class CustomerHistory;
class CustomerInfoAddress;
class OrderProvider;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The card of one customer in the order screen's customer tab: name,
// addresses, bonus card and balance, group, contacts, personal and fiscal
// data, and the actions "Apply" / "Unbind", choosing an address for a
// delivery order, and editing. It changes the order only through the order
// engine. The tab makes a new card for every other customer.
class CustomerInfo : public QWidget
{
    Q_OBJECT
public:
    // The order screen's tab switch: the tab, switch only when it is not
    // the current one, and first warn that the address has no delivery area.
    using TabSelected = std::function<void(OrderTab tab, bool skipIfSame, bool zoneMissing)>;

    struct Options
    {
        QString clientId {};
        std::function<void()> onBack {};
        std::function<void(const QString &clientId)> onClientChanged {};
        TabSelected onTabSelected {};
        std::function<void(const PosClient &client)> onEditMode {};
    };
    CustomerInfo(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent = nullptr);

    const Options &options() const { return _options; }
    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    // The customer shown: the engine's for the order's own customer.
    std::optional<PosClient> shownClient() const;
    SmallButton *bindButton() const { return _bind; }
    QToolButton *editButton() const { return _edit; }
    QToolButton *backButton() const { return _back; }
    CustomerTabs *tabs() const { return _tabs; }
    // The page of a tab, and the side column (wide windows).
    QWidget *page(CustomerTab tab) const;
    QWidget *sideColumn() const { return _side; }
    CustomerHistory *history() const;
    CustomerInfoAddress *addressList(CustomerTab tab) const;
    // The label and value texts of a page or of the side column, in order.
    static QStringList texts(const QWidget *area);

    // "Apply" or "Unbind".
    QCoro::Task<> saveOrderClientId();
    QCoro::Task<> selectAddress(PosClientAddress address);

signals:
    void loaded();
    // A bind, unbind or address choice has ended (done or refused).
    void actionFinished();

private:
    QCoro::Task<> loadClient();
    // The values the card shows and tests; it redraws only when they change.
    struct Snapshot;
    QString snapshotKey() const;
    void followStores();
    void rebuild();
    void buildCard(const PosClient &client);
    QWidget *personalPage(const PosClient &client, bool wide);
    QWidget *fiscalPage(const PosClient &client);
    QWidget *addressBlock(const PosClient &client);
    QList<QWidget *> bonusBlocks(const PosClient &client);
    bool orderLocked() const;
    bool externalOrder() const;
    QString orderClientId() const;

    ProviderTree &_providers;
    OrderProvider &_engine;
    Options _options;
    bool _loading = false;
    bool _busy = false;
    std::optional<PosClient> _loadedClient;
    QString _shownKey;
    WideWatcher *_wide;
    QWidget *_body = nullptr;
    QToolButton *_back = nullptr;
    QToolButton *_edit = nullptr;
    SmallButton *_bind = nullptr;
    CustomerTabs *_tabs = nullptr;
    QStackedLayout *_pages = nullptr;
    QWidget *_side = nullptr;
    CustomerTab _tab = CustomerTab::personal;
};

} // namespace quelby
