/*
 * Shows the printers held in _printers as lines keyed by id and stores changes through the
 * restaurant provider. Loading, switching off and adding follow one path: set _loading or _busy,
 * refresh(), await the work through SettingsFailure::run, then replace _printers with the
 * provider's list and refresh() again. Switching on stores nothing here; it opens the printer
 * page, and the list is read again when that page is destroyed. Since each wait may outlast the
 * widget, a QPointer is checked before members are used afterwards.
 */
#include "screens/settings/settings_printers.h"

#include "helpers/async.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_failure.h"
#include "screens/settings/settings_printer_screen_arg.h"
#include "screens/settings/settings_printer_test.h"
#include "screens/settings/settings_switch.h"
#include "widget/assets.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quelby {

SettingsPrinters::SettingsPrinters(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
{
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    _title = Theme::label({}, 17, Theme::text);
    _add = new QToolButton;
    _add->setIcon(Assets::icon(u"add_circle"_s, QSize(28, 28)));
    _add->setIconSize(QSize(28, 28));
    _add->setFixedSize(48, 40);
    _add->setAutoRaise(true);
    _add->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(_title, 1);
    headerLayout->addWidget(_add);

    _body = new QStackedWidget;
    // The order of the pages is fixed: refresh() shows index 0, the loader, while loading and
    // index 1, the list, otherwise.
    _body->addWidget(new Loader);
    auto *list = new QWidget;
    _lines = new QVBoxLayout(list);
    _lines->setContentsMargins(12, 4, 4, 8);
    _lines->setSpacing(0);
    _body->addWidget(list);

    auto *block = new SettingsBlock(header, _body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(block);

    connect(_add, &QToolButton::clicked, this,
        [this] { fireAndForget(_printerAdd(), u"SettingsPrinters _printerAdd"_s); });
    // The widget pointers have no initial value in the class, so they must be set before this and
    // the load below, which both lead to refresh().
    followLanguage(this, [this] { retranslate(); });
    fireAndForget(_loadPrinter(true), u"SettingsPrinters _loadPrinter"_s);
}

QPushButton *SettingsPrinters::nameOf(qint64 id) const
{
    return _lineOf.value(id).name;
}

SettingsSwitch *SettingsPrinters::switchOf(qint64 id) const
{
    return _lineOf.value(id).toggle;
}

SettingsPrinterTest *SettingsPrinters::testOf(qint64 id) const
{
    return _lineOf.value(id).test;
}

void SettingsPrinters::retranslate()
{
    _title->setText(tr("Printer/s"));
    refresh();
}

// Makes the widgets match _printers, _loading and _busy, so it has to follow every change of them.
// It also puts a switch back to its stored state after a tap that was not carried out.
void SettingsPrinters::refresh()
{
    _add->setEnabled(!_loading && !_busy);
    _body->setCurrentIndex(_loading ? 0 : 1);
    // Lines are kept by printer id, so a change shows in place.
    QSet<qint64> listed;
    for (int i = 0; i < _printers.size(); ++i) {
        const PrinterSettings &printer = _printers.at(i);
        // Without an id there is no key to keep a line under.
        if (!printer.id)
            continue;
        const qint64 id = *printer.id;
        listed.insert(id);
        Line line = _lineOf.value(id);
        if (!line.row) {
            line.row = new QWidget;
            line.row->setMinimumHeight(48);
            auto *rowLayout = new QHBoxLayout(line.row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            line.name = new QPushButton;
            line.name->setFlat(true);
            line.name->setCursor(Qt::PointingHandCursor);
            line.name->setMinimumHeight(44);
            line.name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            line.name->setStyleSheet(u"QPushButton { text-align: left; border: none; }"_s);
            line.toggle = new SettingsSwitch;
            line.test = new SettingsPrinterTest(_providers, printer, printer.printer);
            rowLayout->addWidget(line.name, 1);
            rowLayout->addWidget(line.toggle);
            rowLayout->addWidget(line.test);
            // The handlers capture the id and not the place in the list, which a reload can
            // change.
            connect(line.name, &QPushButton::clicked, this, [this, id] { _printerSettingsMore(id, {}); });
            connect(line.toggle, &SettingsSwitch::toggled, this, [this, id](bool on) {
                fireAndForget(_printerToggled(on, id), u"SettingsPrinters _printerToggled"_s);
            });
            _lineOf.insert(id, line);
        }
        // Inserting a row the layout already holds moves it, so the lines take the order of
        // _printers.
        _lines->insertWidget(i, line.row);
        // The id is the visible number: id 7 reads "Kitchen printer 7" when isKitchen is set, else
        // "Printer 7".
        line.name->setText(
            (printer.isKitchen ? tr("Kitchen printer") : tr("Printer")) + u' ' + QString::number(id));
        QFont font = Theme::font(16, printer.printer ? QFont::Normal : QFont::Light);
        line.name->setFont(font);
        QPalette palette = line.name->palette();
        palette.setColor(QPalette::ButtonText, printer.printer ? Theme::main : Theme::grey);
        line.name->setPalette(palette);
        line.toggle->showValue(printer.printer);
        line.test->setPrinter(printer, printer.printer);
    }
    for (auto it = _lineOf.begin(); it != _lineOf.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // refresh() can run inside a signal from a switch in one of these rows, so a row is
        // deleted later and not on the spot. Its name, switch and test button go with it.
        it->row->deleteLater();
        it = _lineOf.erase(it);
    }
}

QCoro::Task<> SettingsPrinters::_loadPrinter(bool forced)
{
    QPointer<SettingsPrinters> self(this);
    _loading = true;
    refresh();
    QList<PrinterSettings> printers;
    // The task gets what it needs as parameters, which live in its own frame. out refers to
    // printers in this coroutine's frame, which lasts until the task has been awaited.
    auto reading
        = [](RestaurantProvider &provider, bool force, QList<PrinterSettings> &out) -> QCoro::Task<> {
        auto pending = provider.getPrinterConfig(force);
        out = co_await std::move(pending);
    };
    QCoro::Task<bool> running = SettingsFailure::run(
        this, u"SettingsPrinters _loadPrinter"_s, reading(_providers.restaurant(), forced, printers), [self] {
            self->_loading = false;
            self->refresh();
        });
    const bool ok = co_await std::move(running);
    // On a false result _printers keeps the former list, and _loading is left to the callback
    // above, as nothing here clears it.
    if (!ok || !self)
        co_return;
    _printers = printers;
    _loading = false;
    refresh();
}

QCoro::Task<> SettingsPrinters::_printerToggled(bool on, qint64 id)
{
    PrinterSettings printer;
    for (const PrinterSettings &listed : std::as_const(_printers)) {
        if (listed.id == id)
            printer = listed;
    }
    // One save at a time: the tap is dropped and the switch returns to the stored value.
    if (_busy) {
        refresh();
        co_return;
    }
    if (on) {
        // Nothing is stored: the printer is switched on in its form by
        // choosing a connection; until then the line shows it off.
        refresh();
        _printerSettingsMore(id, true);
        co_return;
    }
    QPointer<SettingsPrinters> self(this);
    _busy = true;
    refresh();
    // Switching off also clears the Bluetooth name and the Wi-Fi value, so a connection has to be
    // chosen again in the form to switch the printer back on.
    printer.printer = false;
    printer.printerBluetoothName.clear();
    printer.printerWifi.clear();
    QList<PrinterSettings> printers;
    auto storing = [](RestaurantProvider &provider, PrinterSettings record,
                       QList<PrinterSettings> &out) -> QCoro::Task<> {
        auto pending2 = provider.savePrinterConfig(std::move(record));
        co_await std::move(pending2);
        // The whole list is taken over after the save, so _printers is replaced and not patched
        // entry by entry.
        out = provider.printers();
    };
    QCoro::Task<bool> running = SettingsFailure::run(this, u"SettingsPrinters _printerToggled"_s,
        storing(_providers.restaurant(), printer, printers), [self] {
            self->_busy = false;
            self->refresh();
        });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return;
    _printers = printers;
    _busy = false;
    refresh();
}

// turnOn travels in the route's argument to the form of this id: unset after a tap on the name,
// true after the switch. The connection to the page has this block as its context, so it ends if
// the block is destroyed first.
void SettingsPrinters::_printerSettingsMore(qint64 id, std::optional<bool> turnOn)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    QWidget *page = navigator->push(routes::settingsPrinter, SettingsPrinterScreenArg {id, turnOn});
    if (!page)
        return;
    // The lines show what was stored on the printer page once it closes.
    connect(page, &QObject::destroyed, this,
        [this] { fireAndForget(_loadPrinter(false), u"SettingsPrinters _loadPrinter"_s); });
}

QCoro::Task<> SettingsPrinters::_printerAdd()
{
    if (_busy || _loading)
        co_return;
    QPointer<SettingsPrinters> self(this);
    _busy = true;
    refresh();
    QList<PrinterSettings> printers;
    auto storing = [](RestaurantProvider &provider, QList<PrinterSettings> &out) -> QCoro::Task<> {
        // A default record is stored at once, with no form before it; its line comes from the list
        // the provider holds afterwards.
        auto pending3 = provider.savePrinterConfig(PrinterSettings {});
        co_await std::move(pending3);
        out = provider.printers();
    };
    QCoro::Task<bool> running = SettingsFailure::run(
        this, u"SettingsPrinters _printerAdd"_s, storing(_providers.restaurant(), printers), [self] {
            self->_busy = false;
            self->refresh();
        });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return;
    _printers = printers;
    _busy = false;
    refresh();
}

} // namespace quelby
