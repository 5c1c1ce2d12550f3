#pragma once

#include "models/api/order_full.h"
#include "widget/order_courier_screen_arg.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class AppContext;
class CourierButton;
class Loader;
class OrderItems;
class OrderMap;
class OrderMapBtn;
class OrderMapScale;
class OrderPhoneBtn;
class ProviderTree;
class WideWatcher;

// "/courier-order": one delivery with its map, money, contact buttons,
// restaurant and lines, and the one status button that moves it on the
// server from ready to on its way and on to delivered.
class OrderCourierScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 395;
    static constexpr int kNarrowMapHeight = 333;
    static constexpr int kPanelOverlap = 46;
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 20;

    // What the status button does for a kitchen status.
    struct StatusRule
    {
        QString label;
        bool canAct = false;
        QString question;
        int sends = 4; // the kitchen status code sent on confirmation
    };
    static StatusRule ruleFor(qint64 statusKitchen);

    // With `shown`, that answer is shown as is and nothing is asked of the
    // server (the picture gallery).
    OrderCourierScreen(AppContext &context, ProviderTree &providers, OrderCourierScreenArg arg,
        std::optional<OrderFull> shown = std::nullopt, QWidget *parent = nullptr);

    const std::optional<OrderFull> &order() const { return _order; }
    bool isLocked() const { return _locked; }
    bool isBusy() const { return _busy; }
    int zoom() const { return _zoom; }
    CourierButton *statusButton() const { return _statusButton; }
    OrderMap *map() const { return _map; }
    OrderMapScale *mapScale() const { return _scale; }
    OrderPhoneBtn *phoneButton() const { return _phone; }
    OrderMapBtn *routeButton() const { return _route; }
    OrderItems *items() const { return _items; }
    QWidget *panel() const { return _panel; }
    QWidget *mapArea() const { return _mapArea; }

    void confirm(bool confirmed = false);
    void zoomUp();
    void zoomDown();
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadOrderItems();
    QCoro::Task<> confirmRequest();
    // The status move a courier confirmed, for one order.
    struct Move
    {
        QPointer<ProviderTree> providers;
        QPointer<QWidget> host; // tells a failure once the screen is gone
        QString restaurantId;
        QString orderId;
        qint64 status; // the status the question was about
    };
    // Sends the move; the screen, while it exists, is busy meanwhile and
    // shows the outcome; the courier list is asked again in any case.
    static QCoro::Task<> sendMove(QPointer<OrderCourierScreen> screen, Move move);
    QString restaurantId() const;
    void show(const OrderFull &order);
    void placeParts();
    void rebuildStatusButton();

    AppContext &_context;
    ProviderTree &_providers;
    OrderCourierScreenArg _arg;
    std::optional<OrderFull> _order;
    bool _busy = false;
    bool _locked = true;
    int _zoom = 16;
    WideWatcher *_wide;
    QWidget *_mapArea;
    QStackedWidget *_mapStack;
    OrderMap *_map = nullptr;
    OrderMapScale *_scale = nullptr;
    QWidget *_close;
    QWidget *_panel;
    QStackedWidget *_panelStack;
    QVBoxLayout *_details = nullptr;
    QVBoxLayout *_buttonHolder = nullptr;
    CourierButton *_statusButton = nullptr;
    OrderPhoneBtn *_phone = nullptr;
    OrderMapBtn *_route = nullptr;
    OrderItems *_items = nullptr;
};

// "/courier-finish": the delivered badge and the way back to the current
// orders.
class FinishCourierScreen : public QWidget
{
    Q_OBJECT
public:
    explicit FinishCourierScreen(QWidget *parent = nullptr);
    CourierButton *homeButton() const { return _home; }

private:
    CourierButton *_home;
};

} // namespace quelby
