#pragma once

#include "models/pos_area.h"
#include "models/pos_table.h"
#include "widget/tables_screen_arg.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class AppContext;
class FloorPlan;
class OrdersProvider;
class ProviderTree;
class TableListItem;
class TablesFilter;
class WideWatcher;
struct TableActions;
struct TableLook;

// The screen of "/tables": the restaurant's tables one area at a time, as a
// floor plan in a wide window and as a list in a narrow one, each table in
// the colours of its state. A tap seats guests on a free table (a new order,
// after the guest count when asked), opens an occupied table's order, moves
// an order to a free table, or chooses the tables of a reservation; what it
// does follows the argument. Boxes and rows are made when an area loads and
// are only recoloured when the stores change.
class TablesScreen : public QWidget
{
    Q_OBJECT
public:
    TablesScreen(
        AppContext &context, ProviderTree &providers, TablesScreenArg arg = {}, QWidget *parent = nullptr);
    ~TablesScreen() override;

    const TablesScreenArg &arg() const { return _arg; }
    const QList<PosArea> &areas() const { return _areas; }
    const QList<PosTable> &tables() const { return _tables; }
    QString currentAreaId() const { return _currentAreaId; }
    QString selectedTableId() const { return _selectedTableId; }
    QStringList selectedTableIds() const { return _selectedTableIds; }
    bool isBusy() const { return _busy; }
    // Areas and tables are being read.
    bool isLoading() const { return _loads > 0; }
    bool isWide() const;

    TablesFilter *filter() const { return _filter; }
    FloorPlan *floorPlan() const { return _plan; }
    QScrollArea *list() const { return _scroll; }
    QList<TableListItem *> rows() const { return _rows; }
    TableListItem *row(const QString &tableId) const;
    // The reservation's confirm action; null when it has none.
    QAbstractButton *confirmButton() const { return _confirm; }

    // The screen's steps, as the boxes and rows call them.
    QCoro::Task<> loadAreas();
    QCoro::Task<> loadTables();
    void setArea(const QString &areaId);
    QCoro::Task<> onSelected(QString tableId, std::optional<int> guests = std::nullopt);
    void onReservedSelected(const QString &tableId);
    QCoro::Task<> onReserved(std::optional<QString> tableId = std::nullopt);
    void reservationAdd(const QString &tableId);
    void back();

private:
    QString restaurantId() const;
    void refreshContext();
    QList<TableLook> looks() const;
    void refreshLooks();
    void showBody();
    void openOrder(const QString &orderId, const QString &tableId);
    void refreshConfirm();

    ProviderTree &_providers;
    OrdersProvider &_orders;
    TablesScreenArg _arg;
    std::shared_ptr<TableActions> _actions;
    WideWatcher *_wide;
    TablesFilter *_filter;
    QStackedWidget *_body;
    FloorPlan *_plan;
    QScrollArea *_scroll;
    QVBoxLayout *_rowColumn;
    QAbstractButton *_confirm = nullptr;
    QList<TableListItem *> _rows;
    bool _planStale = true;
    bool _listStale = true;

    QList<PosArea> _areas;
    QList<PosTable> _tables;
    bool _busy = false;
    bool _seating = false;
    int _loads = 0;
    int _tablesGeneration = 0;
    QString _currentAreaId;
    QString _selectedTableId;
    QStringList _selectedTableIds;
};

} // namespace quelby
