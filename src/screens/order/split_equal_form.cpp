/*
 * Shows the equal shares of the amount still due and stores the split on save, together with the
 * strip of count keys that the split by person uses as well. A key tap reaches setPerson, which
 * asks the engine for the shares and either drops the count or redraws everything in rebuild from
 * the stored count, bills and busy flag. The strip keeps no selection of its own: its owner pushes
 * it in through update. Saving runs as a coroutine and holds the busy flag, so keys and button
 * stay locked until the engine has answered.
 */
#include "screens/order/split_equal_form.h"

#include "helpers/async.h"
#include "models/helpers/round_double.h"
#include "orders/equal_bills.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/order/order_units.h"
#include "screens/order/split_texts.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/numeric_pad_button.h"
#include "widget/rounded_box.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

constexpr int kKey = 60;

} // namespace

// --- SplitCountKeys -----------------------------------------------------------

SplitCountKeys::SplitCountKeys(std::function<void(qint64)> onCount, QWidget *parent)
    : QWidget(parent)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    for (qint64 n = kFirst; n <= kLast; ++n) {
        // Each key holds its own copy of the callback and of its count, since the constructor's
        // parameter and the loop variable are gone by the time of a tap.
        auto *key = new NumericPadButton({.text = QString::number(n), .onTap = [onCount, n] { onCount(n); }});
        key->setObjectName(u"splitKey_%1"_s.arg(n));
        key->setFixedSize(kKey, kKey);
        row->addWidget(key);
        _keys.append(key);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(strip);
    // The strip keeps its full width instead of being squeezed into the view: ten keys of 60, nine
    // gaps of 8 and margins of 24 make 696 pixels, and anything narrower scrolls.
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(strip->sizeHint().height() + 14);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

NumericPadButton *SplitCountKeys::key(qint64 count) const
{
    // Count 2 sits at index 0 and count 11 at index 9; other counts, such as the 0 of an order
    // without a split, give null.
    return count >= kFirst && count <= kLast ? _keys.at(count - kFirst) : nullptr;
}

void SplitCountKeys::update(qint64 chosen, bool busy, const std::function<bool(qint64)> &allowed)
{
    for (qint64 n = kFirst; n <= kLast; ++n) {
        NumericPadButton *k = key(n);
        k->setSelectedFlag(n == chosen);
        // An empty `allowed` blocks no key, and while busy it is not called at all.
        k->setDisabledFlag(busy || (allowed && !allowed(n)));
    }
}

// --- SplitEqualForm -----------------------------------------------------------

SplitEqualForm::SplitEqualForm(ProviderTree &providers, OrderProvider &engine, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _keys(new SplitCountKeys([this](qint64 n) { setPerson(n); }))
    , _billsHost(new QWidget)
    , _billsColumn(new QVBoxLayout(_billsHost))
    , _save(new SmallButton({.action = [this] { fireAndForget(save(), u"SplitEqualForm _save"_s); },
          .style = BtnStyle::red,
          .fontSize = 18,
          .height = 48}))
{
    setObjectName(u"splitEqualForm"_s);
    const auto &order = engine.order();
    _count = order ? shownSplitPersons(order->splitPerson) : 0;
    // A negative total due is held as 0, so an amount of -3.50 becomes 0.
    _amount = std::max(0.0, roundDouble(engine.totalDue()));
    _bills = engine.equalSplitBills(_count);

    _billsColumn->setContentsMargins(12, 4, 12, 4);
    _billsColumn->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_billsHost);
    _save->setObjectName(u"splitSave"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_keys);
    column->addWidget(scroll, 1);
    column->addWidget(formFooter(_save));
    followLanguage(this, [this] {
        _save->setText(SplitTexts::save());
        // The cards carry the translated bill title, so a new language has to redraw them and not
        // just the button.
        rebuild();
    });
}

QStringList SplitEqualForm::billTexts() const
{
    // This relies on rebuild adding the cards in bill order and deleting the old ones at once, so
    // the direct children are exactly the cards on show.
    QStringList texts;
    for (QWidget *card : _billsHost->findChildren<QWidget *>(u"billCard"_s, Qt::FindDirectChildrenOnly)) {
        if (auto *label = card->findChild<QLabel *>(u"billAmount"_s))
            texts.append(label->text());
    }
    return texts;
}

bool SplitEqualForm::possible(const QList<double> &bills)
{
    // The last bill is compared in whole cents, so a rounding residue of -0.004 counts as 0 and
    // passes, while -0.01 becomes -1 and is refused. An empty list passes.
    return bills.isEmpty() || std::llround(bills.last() * 100.0) >= 0;
}

void SplitEqualForm::setPerson(qint64 count)
{
    if (_busy)
        return;
    // The bills the engine charges once the split is stored, service and
    // delivery charges included.
    QList<double> bills = _engine.equalSplitBills(count);
    // The keys were enabled from the shares of the last rebuild; the fresh ones are checked again,
    // and a refused count leaves the earlier choice untouched.
    if (!possible(bills))
        return;
    _count = count;
    _bills = std::move(bills);
    rebuild();
}

void SplitEqualForm::rebuild()
{
    _keys->update(_count, _busy, [this](qint64 n) { return possible(_engine.equalSplitBills(n)); });
    _save->setDisabledFlag(_busy);
    // Taking an item out of the layout frees neither the item nor its card, so both are deleted
    // here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = _billsColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto &restaurant = _providers.restaurant().restaurant();
    const QString currency = restaurant ? restaurant->currency : QString();
    for (qsizetype i = 0; i < _bills.size(); ++i) {
        auto *card = new RoundedBox(Qt::white, 10);
        card->setObjectName(u"billCard"_s);
        card->setMinimumHeight(52);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 8, 16, 8);
        row->addWidget(Theme::label(SplitTexts::bill(i + 1), 16, Theme::text), 1);
        // Adding 0.0 turns a negative zero into a plain one, which keeps the minus sign off a bill
        // of nothing.
        auto *value = Theme::label(
            QString::number(_bills.at(i) + 0.0, 'f', 2) + (currency.isEmpty() ? QString() : u' ' + currency),
            16, Theme::text, QFont::Medium);
        value->setObjectName(u"billAmount"_s);
        row->addWidget(value);
        _billsColumn->addWidget(card);
    }
    _billsColumn->addStretch(1);
}

QCoro::Task<> SplitEqualForm::save()
{
    if (_busy)
        co_return;
    // Set before the first wait, so a second tap returns at once instead of starting another
    // split.
    _busy = true;
    rebuild();
    // The form can be closed while the engine works; after the wait no member may be touched
    // unless this pointer still holds.
    QPointer<SplitEqualForm> self(this);
    try {
        auto splitting = _engine.splitOrder(_count, SplitType::equal);
        if (!co_await std::move(splitting)) {
            // Nothing was split: the form stays, with what the staff chose.
            if (self) {
                _busy = false;
                rebuild();
                SnackBar::open(this, SplitTexts::notSplit(_engine));
            }
            co_return;
        }
    } catch (const std::exception &e) {
        // Built outside the check on the form, so the failure is logged even when the form is
        // already gone.
        const QString text = SplitTexts::report(u"SplitEqualForm"_s, u"_select"_s, e);
        if (self) {
            _busy = false;
            rebuild();
            SnackBar::open(this, text);
        }
        co_return;
    }
    // The busy flag stays set after success, which keeps the form locked until it is dismissed.
    if (self)
        dismissFormDialog(this);
}

} // namespace quelby
