#pragma once

#include "models/pos_enums.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QWidget>

#include <QMap>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;

namespace quelby {

class AppContext;
class FlexRow;
class FunctionItem;
class FunctionsOnline;
class FunctionsSync;
class ProviderTree;

// The functions menu: the tasks outside the work on one order, in sections
// of tiles. Which tiles show depends on the acting user's role, on the
// online waiter mode and on whether the terminal has a receipt printer; they
// come and go as the printers change. The three print actions (cash drawer,
// couriers report, statistics) share one running mark: while one runs, none
// of them takes taps, and the mark clears when the print queue has finished
// the action's last task.
class FunctionsList : public QWidget
{
    Q_OBJECT
public:
    enum class Running { none, openDrawer, statsCouriers, stats };
    enum class Tile {
        finishCashShift,
        addTransaction,
        finishUserShift,
        signOut,
        reservation,
        reservationAdd,
        openDrawer,
        statsCouriers,
        history,
        stats,
        settings,
        about,
    };

    FunctionsList(AppContext &context, ProviderTree &providers, bool onlineMode, QWidget *parent = nullptr);

    bool onlineMode() const { return _onlineMode; }
    Running running() const { return _running; }
    FunctionItem *tile(Tile tile) const;
    // The tiles shown now, in their order.
    QList<Tile> shownTiles() const;
    // The section titles shown now, in their order.
    QStringList shownTitles() const;
    FunctionsOnline *online() const { return _online; }
    FunctionsSync *syncBlock() const { return _sync; }

    // The tile actions.
    void openDrawer();
    QCoro::Task<> stats();
    QCoro::Task<> statsCouriers();

    // The user whose role decides the tiles: the current waiter, else the
    // signed-in account.
    static Role actingRole();
    // Any role but kitchen, reservation and courier.
    static bool isTillRole(Role role);

    // The height the whole list takes at the width, without scrolling.
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> printReport(Running mark, QString where);
    void refresh();
    void retranslate();
    void setRunning(Running running);
    QList<PrinterSettings> receiptPrinters() const;
    // Runs a tile's action; in a wide window the menu's dialog closes first.
    void leave(std::function<void(QWidget *navigator, bool wide)> action);

    void addTile(Tile tile, const QString &icon, std::function<void()> action);

    AppContext &_context;
    ProviderTree &_providers;
    bool _onlineMode;
    Running _running = Running::none;

    QScrollArea *_scroll;
    QLabel *_cashTitle;
    QLabel *_userTitle;
    QLabel *_reservationTitle;
    QLabel *_otherTitle;
    QWidget *_signOutSlot;
    QList<FlexRow *> _rows;
    QMap<Tile, FunctionItem *> _tiles;
    FunctionsOnline *_online = nullptr;
    QWidget *_onlineSlot;
    FunctionsSync *_sync;
};

} // namespace quelby
