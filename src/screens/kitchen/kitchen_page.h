#pragma once

#include "models/pos_order.h"
#include "screens/kitchen/kitchen_context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QScrollArea;
class QStackedWidget;

namespace quelby {

class KitchenBar;
class KitchenFilter;
class Loader;
class NoData;
class WideWatcher;

// The frame both kitchen screens share: the kitchen bar and the filter over
// a busy indicator, the empty state "All orders are completed", or the strip
// of cards that scrolls sideways. Cards are kept across refreshes and made
// anew only when what they show has changed, so the folds of finished lines
// and the line timers survive a synchronisation.
class KitchenPage : public QWidget
{
    Q_OBJECT
public:
    // The space around the strip of cards and between two cards.
    static constexpr int kGap = 10;

    KitchenBar *bar() const { return _bar; }
    KitchenFilter *filter() const { return _filter; }
    bool isBusy() const;
    // The empty state, when it is shown.
    NoData *emptyState() const;
    // The cards in their order.
    QList<QWidget *> cards() const;
    QScrollArea *strip() const { return _scroll; }

protected:
    // `flow`: the cards run down in columns (the history) rather than one
    // full-height column each.
    KitchenPage(ProviderTree &providers, const Clock &clock, bool flow, QWidget *parent);

    // Builds what the screen shows for the current stations; run when first
    // shown and again when the restaurant's stations change.
    virtual void build() = 0;
    virtual QWidget *makeCard(const PosOrder &order) = 0;
    virtual void fitCard(QWidget *card, int windowWidth) = 0;

    // Loads the store's orders and shows the busy indicator until they are in.
    void load(std::optional<bool> history, qint64 stationId);
    // Shows only the busy indicator (no station yet).
    void waitForStations();

    KitchenContext _context;

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeCards();
    QString signatureOf(const PosOrder &order) const;
    void stationsMaybeChanged();

    KitchenBar *_bar;
    KitchenFilter *_filter;
    WideWatcher *_wide;
    QStackedWidget *_stack;
    Loader *_loader;
    NoData *_empty;
    QScrollArea *_scroll;
    QWidget *_strip;
    bool _flow;
    bool _started = false;
    bool _waiting = false;
    int _loads = 0;
    QString _stations;
    QHash<QString, QPointer<QWidget>> _cards;
    QHash<QString, QString> _signatures;
    QStringList _order;
};

} // namespace quelby
