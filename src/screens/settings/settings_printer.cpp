/*
 * Builds the form of one printer and keeps it in step with a working copy of the printer's
 * settings, `_record`. Loading fills the record; handlers change it and start a store, and
 * refresh() sets the controls from the fields. `_type` and `_on` hold what is chosen in the form
 * and may run ahead of the record until a connection is stored. A network search collects
 * addresses in `_found`, and tapping one makes it the connection. Loads, stores and deletes are
 * coroutines that can outlive the form, so they check a QPointer before touching it again after an
 * await.
 */
#include "screens/settings/settings_printer.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "printer/port_sweep.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_failure.h"
#include "screens/settings/settings_switch.h"
#include "services/app_context.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Longer text than any port is cut off as it is typed.
constexpr int kPortFieldLength = 10;

QCheckBox *checkBox(QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setMinimumHeight(44);
    box->setFont(Theme::font(16));
    box->setStyleSheet(u"QCheckBox::indicator { width: 24px; height: 24px; }"_s);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

} // namespace

SettingsPrinter::SettingsPrinter(
    AppContext &context, ProviderTree &providers, qint64 id, std::optional<bool> turnOn, QWidget *parent)
    : QWidget(parent)
    , _context(context)
    , _providers(providers)
    , _id(id)
    , _turnOn(turnOn)
    , _sweep(new PortSweep(this))
{
    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    _title = Theme::label({}, 17, Theme::text);
    _switch = new SettingsSwitch;
    _delete = new QToolButton;
    _delete->setIcon(Assets::icon(u"delete"_s, QSize(24, 24)));
    _delete->setIconSize(QSize(24, 24));
    _delete->setFixedSize(44, 40);
    _delete->setAutoRaise(true);
    _delete->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(_title, 1);
    headerLayout->addWidget(_switch);
    headerLayout->addWidget(_delete);

    // Page 0 is the loader and page 1 the form; refresh() picks between them by `_loaded`, so the
    // order of the addWidget() calls matters.
    _body = new QStackedWidget;
    _body->addWidget(new Loader);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);

    auto *kitchenRow = new QHBoxLayout;
    _kitchenLabel = Theme::label({}, 16, Theme::text);
    _kitchen = new SettingsSwitch;
    kitchenRow->addWidget(_kitchenLabel, 1);
    kitchenRow->addWidget(_kitchen);
    column->addLayout(kitchenRow);

    _stations = new QWidget;
    _stationGrid = new QGridLayout(_stations);
    _stationGrid->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stations);

    auto *choices = new QHBoxLayout;
    choices->setSpacing(12);
    // The values 1 and 2 belong to this dropdown alone and must match those refresh() passes to
    // setValue().
    _paper = new FormDropdown({.label = tr("Paper size"),
        .top = 0,
        .items = {{.value = 1, .text = u"58 mm"_s}, {.value = 2, .text = u"80 mm"_s}},
        .onChanged = [this](const QVariant &value) {
            _changePaperSize(value.toInt() == 1 ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80);
        }});
    _typeChoice = new FormDropdown({.label = tr("Printer type"),
        .top = 0,
        .onChanged = [this](const QVariant &value) { _changePrinterType(PrinterType(value.toInt())); }});
    choices->addWidget(_paper, 1);
    choices->addWidget(_typeChoice, 1);
    column->addLayout(choices);

    _portRow = new QWidget;
    // The field above the check box: the long label of the one never
    // squeezes the other.
    auto *portLayout = new QVBoxLayout(_portRow);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->setSpacing(4);
    _port = new FormInput({.value = QString::number(PrinterSettings::kDefaultPort),
        .label = tr("Printer port"),
        .top = 0,
        .maxLines = 1,
        .keyboardType = KeyboardType::number,
        .inputFormatters = {[](const QString &text) { return text.left(kPortFieldLength); }},
        .onChanged = [this](const QString &) { refresh(); }});
    // QLineEdit emits editingFinished for Return and for lost focus but not for setText(), so
    // writing a port into the field from code stores nothing.
    if (auto *line = _port->findChild<QLineEdit *>())
        connect(line, &QLineEdit::editingFinished, this, &SettingsPrinter::_storePort);
    _cashBox = checkBox(_portRow);
    portLayout->addWidget(_port);
    portLayout->addWidget(_cashBox);
    column->addWidget(_portRow);
    column->addStretch();
    _body->addWidget(content);

    // The device search stands on white under the card.
    _search = new QWidget;
    auto *search = new QVBoxLayout(_search);
    search->setContentsMargins(4, 12, 4, 4);
    search->setSpacing(8);
    _status = Theme::label({}, 16, Theme::text);
    _status->setWordWrap(true);
    _searchAction = new QStackedWidget;
    _searchButton = new QPushButton;
    _searchButton->setIcon(Assets::icon(u"search"_s, QSize(26, 26)));
    _searchButton->setIconSize(QSize(26, 26));
    _searchButton->setMinimumHeight(48);
    _searchButton->setCursor(Qt::PointingHandCursor);
    _searchAction->addWidget(_searchButton);
    _searchAction->addWidget(new Loader(Theme::main, 24, 12));
    _searchAction->setFixedHeight(48);
    _local = Theme::label({}, 15, Theme::darkGrey);
    _count = Theme::label({}, 15, Theme::darkGrey);
    _list = new QListWidget;
    _list->setMaximumHeight(kListHeight);
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _list->setFont(Theme::font(16));
    _list->setIconSize(QSize(22, 22));
    _list->setStyleSheet(u"QListWidget::item { min-height: 44px; border-bottom: 1px solid #DDDDDD; }"_s);
    search->addWidget(_status);
    search->addWidget(_searchAction);
    search->addWidget(_local);
    search->addWidget(_count);
    search->addWidget(_list);

    _block = new SettingsBlock(header, _body, true, _search);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_block);

    connect(_switch, &SettingsSwitch::toggled, this, &SettingsPrinter::_printerToggled);
    connect(_delete, &QToolButton::clicked, this, &SettingsPrinter::_deletePrinter);
    connect(_kitchen, &SettingsSwitch::toggled, this, &SettingsPrinter::_changeIsKitchen);
    // setChecked() does not emit `clicked`, so refresh() can set the box without starting a store;
    // `toggled` would fire there too.
    connect(_cashBox, &QCheckBox::clicked, this, &SettingsPrinter::_changeOpenCashBox);
    connect(_searchButton, &QPushButton::clicked, this, &SettingsPrinter::_discoverWifiDevices);
    connect(_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { _selectPrinterWifi(item->text()); });

    connect(_sweep, &PortSweep::found, this, [this](const QString &address) {
        logd(u"Found device: "_s + address);
        _found.append(address);
        _foundCount = int(_found.size());
        refresh();
    });
    connect(_sweep, &PortSweep::failed, this, [this](const QString &error) {
        loge(u"_discoverWifiDevices unexpected exception"_s, error);
        if (error == u"Incorrect port"_s)
            SnackBar::open(this, tr("Incorrect port"));
    });
    // Taking the count again matters when nothing was found: it goes from -1 to 0, and the form
    // shows "Found: 0 device(s)".
    connect(_sweep, &PortSweep::finished, this, [this] {
        _searching = false;
        _foundCount = int(_found.size());
        refresh();
    });

    followLanguage(this, [this] { retranslate(); });
    // refresh() reads the widgets built above, and _loadPrinter() calls it before its first await,
    // so both have to come after the whole layout exists.
    refresh();
    fireAndForget(_loadPrinter(), u"SettingsPrinter _loadPrinter"_s);
}

SettingsPrinter::~SettingsPrinter()
{
    // Closing the form stops its search.
    _sweep->cancel();
}

void SettingsPrinter::retranslate()
{
    _title->setText(tr("Printer") + u' ' + QString::number(_id));
    _kitchenLabel->setText(tr("Kitchen printer"));
    _paper->caption()->setText(tr("Paper size"));
    _typeChoice->caption()->setText(tr("Printer type"));
    _port->caption()->setText(tr("Printer port"));
    _cashBox->setText(tr("Open cash drawer when paying in cash"));
    refresh();
}

QList<PrinterType> SettingsPrinter::offeredTypes() const
{
#ifdef Q_OS_WIN
    return {PrinterType::usb, PrinterType::wifi, PrinterType::utility};
#else
    return {PrinterType::wifi, PrinterType::utility};
#endif
}

// Runs on each refresh(), so it only renames the boxes when the station ids are the same in the
// same order. Reusing them matters because a box's own click handler ends in refresh(), and a
// rebuild there would delete the box being clicked.
void SettingsPrinter::rebuildStations()
{
    const QList<PosStation> &stations = _providers.restaurant().stations();
    QList<qint64> ids;
    for (const PosStation &station : stations)
        ids.append(station.id);
    if (ids == _stationIds && _stationBoxes.size() == stations.size()) {
        for (int i = 0; i < stations.size(); ++i)
            _stationBoxes.at(i)->setText(stations.at(i).name);
        return;
    }
    qDeleteAll(_stationBoxes);
    _stationBoxes.clear();
    _stationIds = ids;
    for (int i = 0; i < stations.size(); ++i) {
        QCheckBox *box = checkBox(_stations);
        box->setText(stations.at(i).name);
        const qint64 stationId = stations.at(i).id;
        connect(box, &QCheckBox::clicked, this,
            [this, stationId](bool ticked) { _checkPrinterStation(stationId, ticked); });
        _stationGrid->addWidget(box, i / 2, i % 2);
        _stationBoxes.append(box);
    }
}

// Redraws the controls from the fields without storing anything; _printerToggled() calls it even
// for a refused tap, to put the switch back. The text of the port field is not set here, so a
// redraw never overwrites what is being typed.
void SettingsPrinter::refresh()
{
    _body->setCurrentIndex(_loaded ? 1 : 0);
    _switch->setVisible(_loaded);
    _delete->setVisible(_loaded);
    _block->setInactive(!_on);
    _switch->showValue(_on);
    const bool editable = _on && !_busy;

    _kitchen->showValue(_record.isKitchen);
    _kitchen->setEnabled(editable);
    rebuildStations();
    for (int i = 0; i < _stationBoxes.size(); ++i) {
        _stationBoxes.at(i)->setChecked(_record.stations.contains(_stationIds.at(i)));
        _stationBoxes.at(i)->setEnabled(editable);
    }

    _paper->setVisible(_type != PrinterType::utility);
    _paper->setValue(_record.paperSize == PrinterPaperSize::mm58 ? 1 : 2);
    _paper->setEnabled(editable);
    QList<DropdownEntry> types;
    const QList<PrinterType> offered = offeredTypes();
    for (PrinterType type : offered) {
        QString text;
        switch (type) {
        case PrinterType::bluetooth:
            text = tr("Bluetooth");
            break;
        case PrinterType::usb:
#ifdef Q_OS_WIN
            text = tr("Device manager");
#else
            text = tr("USB");
#endif
            break;
        case PrinterType::wifi:
            text = tr("Network");
            break;
        case PrinterType::utility:
            text = tr("Printer utility");
            break;
        }
        types.append({.value = int(type), .text = text});
    }
    _typeChoice->setItems(types);
    // A type this platform does not offer, such as usb outside Windows, is shown as network and
    // gets the network search below; `_type` itself stays as it was.
    _typeChoice->setValue(int(offered.contains(_type) ? _type : PrinterType::wifi));
    _typeChoice->setEnabled(editable);

    _portRow->setVisible(_loaded && _on);
    _port->setVisible(_type == PrinterType::wifi || _type == PrinterType::utility);
    // An address tapped during a search is stored with the number in this field, so the field is
    // locked at the port being swept.
    _port->setReadOnly(_busy || _searching);
    _cashBox->setChecked(_record.openCashBox);
    _cashBox->setEnabled(!_busy);

    const bool network = _type == PrinterType::wifi || !offered.contains(_type);
    _search->setVisible(_loaded && _on && network && !_port->text().isEmpty());
    _status->setText(_record.printerWifi.isEmpty() ? tr("Search network")
                                                   : tr("Connected") + u": "_s + _record.printerWifi);
    _searchAction->setCurrentIndex(_searching ? 1 : 0);
    _searchButton->setEnabled(!_searching);
    _local->setVisible(!_localIp.isEmpty());
    _local->setText(tr("Local IP") + u": "_s + _localIp);
    _count->setVisible(_foundCount >= 0);
    _count->setText(tr("Found: %1 device(s)").arg(qMax(_foundCount, 0)));
    _list->setVisible(_foundCount > 0);
    // Refilling on each redraw would drop the selection and the scroll position. Comparing the
    // length and the first address is enough, since a search only appends to `_found` and a new
    // one begins by emptying it.
    if (_list->count() != _found.size() || (_list->count() > 0 && _list->item(0)->text() != _found.first())) {
        _list->clear();
        for (const QString &address : std::as_const(_found))
            _list->addItem(address);
    }
    for (int i = 0; i < _list->count(); ++i) {
        QListWidgetItem *item = _list->item(i);
        item->setIcon(item->text() == _record.printerWifi ? Assets::icon(u"ok"_s, QSize(22, 22)) : QIcon());
    }
}

QCoro::Task<> SettingsPrinter::_loadPrinter()
{
    QPointer<SettingsPrinter> self(this);
    _busy = true;
    refresh();
    QList<PrinterSettings> printers;
    // The lambda has no captures, because those would live in the closure and not in the coroutine
    // frame; what it needs comes as parameters. `out` refers to `printers`, which this coroutine's
    // own frame keeps alive across the await.
    auto reading = [](RestaurantProvider &provider, QList<PrinterSettings> &out) -> QCoro::Task<> {
        auto pending = provider.getPrinterConfig(false);
        out = co_await std::move(pending);
    };
    // The cleanup needs no test of `self`, since run() calls it only while the widget exists.
    QCoro::Task<bool> running = SettingsFailure::run(
        this, u"SettingsPrinter _loadPrinter"_s, reading(_providers.restaurant(), printers), [self] {
            // The form keeps its progress indicator.
            self->_busy = false;
        });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return;
    _record = PrinterSettings {};
    for (const PrinterSettings &printer : std::as_const(printers)) {
        if (printer.id == _id)
            _record = printer;
    }
    _busy = false;
    _loaded = true;
    // `_turnOn` overrides only what the form shows. With true passed for a printer stored as off,
    // the controls unlock while `_record.printer` stays false, so changes wait in the record until
    // a connection is chosen.
    _on = _turnOn.value_or(_record.printer);
    _type = _on ? _record.printerType : PrinterType::wifi;
    if (_on && (_type == PrinterType::wifi || _type == PrinterType::utility))
        _port->setText(QString::number(_record.printerWifiPort));
    refresh();
}

// Switching off forgets the connection and stores that at once; the type, port, paper size and
// stations stay in the record for the next time the printer is switched on.
void SettingsPrinter::_printerToggled(bool on)
{
    if (_busy) {
        refresh();
        return;
    }
    _on = on;
    if (!on) {
        _cancelScanning();
        _record.printer = false;
        _record.printerBluetoothName.clear();
        _record.printerBluetoothAddress.clear();
        _record.printerBluetoothType = 0;
        _record.printerWifi.clear();
        // storeIfConnected() would skip this store, as `_record.printer` has just become false.
        fireAndForget(_savePrinter(), u"SettingsPrinter _savePrinter"_s);
    }
    refresh();
}

void SettingsPrinter::_changePrinterType(PrinterType type)
{
    _type = type;
    if (_on) {
        // The record's own type gets its stored port back. Otherwise the number of digits decides:
        // with 31127 stored, choosing network finds five digits and puts kDefaultPort in the
        // field, while a stored 80 has two and is kept. Choosing the utility replaces a four-digit
        // port with 31127 in the same way.
        const QString stored = QString::number(_record.printerWifiPort);
        if (_record.printer && type == _record.printerType)
            _port->setText(stored);
        else if (type == PrinterType::wifi)
            _port->setText(stored.size() == 5 ? QString::number(PrinterSettings::kDefaultPort) : stored);
        else if (type == PrinterType::utility)
            _port->setText(stored.size() == 4 ? QString::number(kUtilityPort) : stored);
    }
    if (type == PrinterType::utility) {
        _selectPrinterUtility();
    } else {
        // A network printer is stored when a found address is chosen; until
        // then the stored connection stays and the printer keeps printing
        // through it, its port included.
        _cancelScanning();
    }
    refresh();
}

void SettingsPrinter::_discoverWifiDevices()
{
    _sweep->cancel();
    _searching = true;
    _found.clear();
    _foundCount = -1;
    const QString address = PortSweep::sweepAddress(_context.networkInfo().wifiAddress());
    logd(u"local ip:\t"_s + address);
    if (address.isEmpty()) {
        loge(u"WiFi is not connected"_s);
        _searching = false;
        refresh();
        return;
    }
    _localIp = address;
    // Drops the last part of the address: a four-part address leaves its first three parts, which
    // the sweep takes as the subnet.
    const QString subnet = address.left(address.lastIndexOf(u'.'));
    bool whole = false;
    qint64 port = _port->text().toLongLong(&whole);
    // Only text that is not a whole number is replaced here. The range is not checked; if the
    // sweep reports "Incorrect port", the handler of its failed signal shows it.
    if (!whole) {
        port = PrinterSettings::kDefaultPort;
        _port->setText(QString::number(port));
    }
    logd(u"subnet:\t"_s + subnet + u", port:\t"_s + QString::number(port));
    _sweep->start(subnet, port);
    refresh();
}

void SettingsPrinter::_cancelScanning()
{
    _sweep->cancel();
    _searching = false;
    _found.clear();
    _foundCount = -1;
    refresh();
}

std::optional<qint64> SettingsPrinter::portFromField(qint64 fallback)
{
    bool whole = false;
    // The field takes ten characters, so 9999999999 can be typed. As a qint64 it parses and is
    // refused as out of range; a 32-bit parse would fail and put the fallback in its place.
    const qint64 port = _port->text().toLongLong(&whole);
    if (!whole) {
        _port->setText(QString::number(fallback));
        return fallback;
    }
    if (port < 1 || port > 65535) {
        // Stored, such a port would be cut to 16 bits by the transport and
        // reach another service.
        SnackBar::open(this, tr("Incorrect port"));
        return std::nullopt;
    }
    return port;
}

// The port is checked before the search is dropped, so after "Incorrect port" the found addresses
// are still listed for another tap. `address` must not refer into `_found`, which
// _cancelScanning() empties before the address is stored; the click handler passes a copy of the
// item's text.
void SettingsPrinter::_selectPrinterWifi(const QString &address)
{
    const std::optional<qint64> port = portFromField(PrinterSettings::kDefaultPort);
    if (!port)
        return;
    _cancelScanning();
    _record.printer = true;
    _record.printerType = PrinterType::wifi;
    _record.printerWifi = address;
    _record.printerWifiPort = *port;
    _record.printerBluetoothName.clear();
    _record.details.reset();
    fireAndForget(_savePrinter(), u"SettingsPrinter _savePrinter"_s);
    refresh();
}

// _changePrinterType() has set `_type` by now. If the port is refused, the form shows the utility
// while the record keeps the former connection.
void SettingsPrinter::_selectPrinterUtility()
{
    _cancelScanning();
    const std::optional<qint64> port = portFromField(kUtilityPort);
    if (!port)
        return;
    _record.printer = true;
    _storeConnection(PrinterType::utility, *port);
    refresh();
}

// A connection of another type, with nothing left of the former one.
void SettingsPrinter::_storeConnection(PrinterType type, qint64 port)
{
    _record.printerType = type;
    _record.printerWifi.clear();
    _record.printerWifiPort = port;
    _record.printerBluetoothName.clear();
    _record.details.reset();
    fireAndForget(_savePrinter(), u"SettingsPrinter _savePrinter"_s);
}

void SettingsPrinter::_changeIsKitchen(bool kitchen)
{
    _record.isKitchen = kitchen;
    storeIfConnected();
}

void SettingsPrinter::_checkPrinterStation(qint64 stationId, bool ticked)
{
    if (ticked && !_record.stations.contains(stationId))
        _record.stations.append(stationId);
    else if (!ticked)
        _record.stations.removeAll(stationId);
    storeIfConnected();
}

void SettingsPrinter::_changePaperSize(PrinterPaperSize size)
{
    _record.paperSize = size;
    storeIfConnected();
}

void SettingsPrinter::_changeOpenCashBox(bool open)
{
    _record.openCashBox = open;
    storeIfConnected();
}

bool SettingsPrinter::portIsOwn() const
{
    // Only the connected printer's own type uses the field; a type being
    // chosen stores its port when it is chosen.
    return _loaded && _on && _record.printer && _type == _record.printerType
        && (_type == PrinterType::wifi || _type == PrinterType::utility);
}

void SettingsPrinter::_storePort()
{
    if (!portIsOwn())
        return;
    const QString text = _port->text().trimmed();
    bool whole = false;
    const qint64 port = text.toLongLong(&whole);
    if (!whole || port < 1 || port > 65535) {
        // Stored, such a port would be cut to 16 bits by the transport and
        // reach another service; the field shows what is stored again.
        if (!text.isEmpty())
            SnackBar::open(this, tr("Incorrect port"));
        _port->setText(QString::number(_record.printerWifiPort));
        return;
    }
    // Leaving the field ends the typing even when nothing was typed, so an unchanged port must not
    // cause a store.
    if (port == _record.printerWifiPort)
        return;
    _record.printerWifiPort = port;
    fireAndForget(_savePrinter(true), u"SettingsPrinter _savePrinter"_s);
}

// Without a connection the change only waits in `_record` and goes out with the store that makes
// one. refresh() is needed in both cases, because _savePrinter() returns without a redraw when it
// only queues.
void SettingsPrinter::storeIfConnected()
{
    if (_record.printer)
        fireAndForget(_savePrinter(), u"SettingsPrinter _savePrinter"_s);
    refresh();
}

QCoro::Task<> SettingsPrinter::_savePrinter(bool quiet)
{
    // This test has to come before the one of `_busy`: a store that locks the form sets both
    // flags, and testing `_busy` first would lose the change. The change is already in `_record`,
    // so a flag is enough to queue it.
    if (_storing) {
        _storeAgain = true;
        co_return;
    }
    // Busy without `_storing` means a load or a delete is running; nothing is stored then.
    if (_busy)
        co_return;
    // The record is passed by value, so changes made during the await reach the next store and not
    // the running one.
    auto storing = [](RestaurantProvider &provider, PrinterSettings record) -> QCoro::Task<> {
        auto pending2 = provider.savePrinterConfig(std::move(record));
        co_await std::move(pending2);
    };
    QPointer<SettingsPrinter> self(this);
    _storing = true;
    do {
        // Cleared before the record is copied, so a change made during the await sets it again.
        // Three changes during one store lead to one more store, which carries all three.
        _storeAgain = false;
        const QString step = u"SettingsPrinterScreen _savePrinter"_s;
        // A quiet store bypasses runBusy(), so `_busy` stays false. Its failure still opens a
        // snack bar, and the record keeps the change either way.
        if (quiet) {
            auto running = SettingsFailure::run(this, step, storing(_providers.restaurant(), _record), [] {});
            co_await std::move(running);
        } else {
            auto running = runBusy(step, storing(_providers.restaurant(), _record));
            co_await std::move(running);
        }
        // The loop condition and `_storing` are members, so they must not be touched once the form
        // is gone.
        if (!self)
            co_return;
        // What changed meanwhile is in the record: it is stored now.
        quiet = true;
    } while (_storeAgain);
    _storing = false;
}

// The form is unlocked on two paths: a failure does it in the cleanup, before the snack bar opens,
// and a success at the end. A path that left `_busy` set would keep the controls disabled.
QCoro::Task<> SettingsPrinter::runBusy(QString step, QCoro::Task<> work)
{
    QPointer<SettingsPrinter> self(this);
    _busy = true;
    refresh();
    QCoro::Task<bool> running = SettingsFailure::run(this, step, std::move(work), [self] {
        if (!self)
            return;
        self->_busy = false;
        self->refresh();
    });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return;
    _busy = false;
    refresh();
}

void SettingsPrinter::_deletePrinter()
{
    if (_busy)
        return;
    // The dialog may still be open when the form goes, so its confirm handler checks this pointer
    // first.
    QPointer<SettingsPrinter> self(this);
    confirmDialog(this, tr("Are you sure you wish to delete the printer?"),
        [self] {
            if (self)
                fireAndForget(self->deleteConfirmed(), u"SettingsPrinter _deletePrinter"_s);
        },
        {.cancelButtonText = tr("Cancel"), .confirmButtonText = tr("Continue")});
}

QCoro::Task<> SettingsPrinter::deleteConfirmed()
{
    // Tested again, since a store may have started while the dialog was open.
    if (_busy)
        co_return;
    // Works on its own copy of the record, which stays valid even if the form goes during the
    // await.
    auto deleting = [](RestaurantProvider &provider, PrinterSettings record) -> QCoro::Task<> {
        auto pending3 = provider.deletePrinterConfig(std::move(record));
        co_await std::move(pending3);
    };
    auto running
        = runBusy(u"SettingsPrinterScreen _deletePrinter"_s, deleting(_providers.restaurant(), _record));
    co_await std::move(running);
}

} // namespace quelby
