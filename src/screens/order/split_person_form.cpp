/*
 * Lets the staff hand the units of an order to a number of bills and stores the result. The
 * central state is a map from unit key to bill number, beside the count and the current bill; a
 * unit missing from the map is unassigned. Count keys, tabs and ticks change this state through
 * setPerson, setBill and checkItem, and refreshRows then derives ticks, visible rows and locks
 * from it. Saving passes the map to the engine as pairs and keeps the form locked meanwhile.
 */
#include "screens/order/split_person_form.h"

#include "helpers/async.h"
#include "orders/equal_bills.h"
#include "orders/order_provider.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_texts.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

SplitPersonForm::SplitPersonForm(OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _keys(new SplitCountKeys([this](qint64 n) { setPerson(n); }))
    , _tabs(new QTabBar)
    , _save(new SmallButton({.action = [this] { fireAndForget(save(), u"SplitPersonForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18,
          .height = 48}))
{
    setObjectName(u"splitPersonForm"_s);
    const auto &order = engine.order();
    _count = order ? shownSplitPersons(order->splitPerson) : 0;
    _units = OrderUnits::of(engine.singleOutItems());

    // An unsplit order with guest groups starts with one bill per group.
    const QList<qint64> &groups = engine.groups();
    if (_count < 2 && groups.size() >= 2) {
        _count = groups.size();
        // One pass over the units, each finding its group's bill at once.
        QHash<qint64, qint64> billOf;
        // A group's bill is its position in the list and not its own number: groups 3, 5 and 9
        // become bills 1, 2 and 3.
        for (qsizetype j = 0; j < groups.size(); ++j)
            billOf.insert(groups.at(j), j + 1);
        // A unit whose group is not in the list gets no entry and so shows up unassigned on every
        // tab.
        for (const PosOrderItem &unit : std::as_const(_units.shown)) {
            const auto bill = billOf.constFind(unit.grouping);
            if (bill != billOf.cend())
                assign(*bill, unit);
        }
    }
    if (_count >= 2) {
        for (auto it = engine.parts().cbegin(); it != engine.parts().cend(); ++it) {
            // Stored parts outside bills 1 to the count have no tab here, so their units get no
            // bill from this loop.
            if (it.key() < 1 || it.key() > _count || !it->items)
                continue;
            for (const PosOrderItem &unit : *it->items)
                _assignment.insert(OrderUnits::unitKey(unit), it.key());
        }
    }
    // Bill 0 means that no bill is chosen: there are no tabs, the rows are hidden and ticks are
    // ignored.
    _bill = _count >= 1 ? 1 : 0;

    _tabs->setObjectName(u"splitTabs"_s);
    _tabs->setExpanding(false);
    _tabs->setUsesScrollButtons(true);
    _tabs->setDrawBase(false);
    _tabs->setFont(Theme::font(15, QFont::Medium));
    _tabs->setStyleSheet(u"QTabBar::tab { min-height: 44px; padding: 0 14px; color: %1; background: white;"
                         " border: none; border-bottom: 3px solid transparent; }"
                         " QTabBar::tab:selected { color: %2; border-bottom: 3px solid %2; }"_s.arg(
                             Theme::text.name(), Theme::red.name()));
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) { setBill(index + 1); });

    QScrollArea *scroll = unitRowList(
        _units,
        [this](const PosOrderItem &unit) {
            if (!_busy && _bill >= 1)
                checkItem(_bill, unit);
        },
        _rows, {}, [this] { refreshRows(); });
    _save->setObjectName(u"splitSave"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_keys);
    column->addWidget(_tabs);
    column->addWidget(scroll, 1);
    column->addWidget(formFooter(_save));
    followLanguage(this, [this] {
        _save->setText(SplitTexts::save());
        for (int i = 0; i < _tabs->count(); ++i)
            _tabs->setTabText(i, SplitTexts::bill(i + 1));
    });
    // Comes last because it refreshes the keys, the button and the rows, which all have to exist
    // by then.
    rebuildTabs();
}

QList<UnitRow *> SplitPersonForm::visibleRows() const
{
    QList<UnitRow *> shown;
    for (UnitRow *row : _rows) {
        // isHidden reads the row's own flag, so the answer is also right while the form itself is
        // not on screen.
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}

void SplitPersonForm::assign(qint64 bill, const PosOrderItem &unit)
{
    // Every key of the unit's group goes to the same bill, so that a product is not torn apart
    // between bills.
    for (const QString &key : _units.groupKeys(unit))
        _assignment.insert(key, bill);
}

void SplitPersonForm::checkItem(qint64 bill, const PosOrderItem &unit)
{
    _units.toggle(_assignment, unit, bill);
    refreshRows();
}

void SplitPersonForm::setPerson(qint64 count)
{
    if (_busy)
        return;
    // Units of the bills that fall away become unassigned again: going from 4 bills to 2 frees
    // those of bills 3 and 4 and keeps the rest. Raising the count changes no assignment.
    if (count < _count) {
        for (auto it = _assignment.begin(); it != _assignment.end();) {
            if (it.value() > count)
                it = _assignment.erase(it);
            else
                ++it;
        }
    }
    _count = count;
    // If the current bill is gone, the first one takes over: bill 3 of 4 becomes bill 1 when the
    // count drops to 2.
    if (_bill > _count || _bill < 1)
        _bill = _count >= 1 ? 1 : 0;
    rebuildTabs();
}

void SplitPersonForm::setBill(qint64 bill)
{
    // A tab bar without a current tab reports index -1, which arrives here as bill 0 and is
    // dropped.
    if (bill < 1 || bill > _count || bill == _bill)
        return;
    _bill = bill;
    refreshRows();
}

void SplitPersonForm::rebuildTabs()
{
    {
        // Adding and removing tabs can move the current index, and its signal would let setBill
        // overwrite the bill in the middle of the rebuild. The tabs are changed at the end only,
        // so existing ones stay in place.
        const QSignalBlocker blocker(_tabs);
        while (_tabs->count() > _count)
            _tabs->removeTab(_tabs->count() - 1);
        while (_tabs->count() < _count)
            _tabs->addTab(SplitTexts::bill(_tabs->count() + 1));
        if (_bill >= 1)
            _tabs->setCurrentIndex(int(_bill - 1));
    }
    _tabs->setVisible(_count >= 1);
    refreshRows();
}

void SplitPersonForm::refreshRows()
{
    _keys->update(_count, _busy);
    _save->setDisabledFlag(_busy);
    for (UnitRow *row : std::as_const(_rows)) {
        // A unit of another bill is hidden on this tab; one without a bill shows unticked, so any
        // tab can claim it.
        const auto it = _assignment.constFind(row->key());
        const bool mine = it != _assignment.cend() && *it == _bill;
        row->setTicked(mine);
        row->setVisible(_bill >= 1 && (it == _assignment.cend() || mine));
    }
}

QCoro::Task<> SplitPersonForm::save()
{
    if (_busy)
        co_return;
    // Set before the first wait: it stops a second save, and setPerson and the row ticks check it
    // too, so the choice stays as it was sent.
    _busy = true;
    refreshRows();
    QList<std::pair<QString, qint64>> assignment;
    for (auto it = _assignment.cbegin(); it != _assignment.cend(); ++it)
        assignment.append({it.key(), it.value()});
    // The form can be closed during the wait, so each later use of a member checks this pointer
    // first.
    QPointer<SplitPersonForm> self(this);
    try {
        auto splitting = _engine.splitOrder(_count, SplitType::person, assignment);
        if (!co_await std::move(splitting)) {
            // Nothing was split: the form stays, with what the staff chose.
            if (self) {
                // Cleared before the refresh, which reads the flag to unlock the keys and the
                // button.
                _busy = false;
                refreshRows();
                SnackBar::open(this, SplitTexts::notSplit(_engine));
            }
            co_return;
        }
    } catch (const std::exception &e) {
        // Units left without a bill can end here as a refusal of the engine; the staff read its
        // text and carry on with their ticks intact.
        const QString text = SplitTexts::report(u"SplitPersonForm"_s, u"_select"_s, e);
        if (self) {
            _busy = false;
            refreshRows();
            SnackBar::open(this, text);
        }
        co_return;
    }
    if (self)
        dismissFormDialog(this);
}

} // namespace quelby
