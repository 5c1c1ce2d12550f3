/*
 * Shows and edits two stored params: kEnabled, the plain text "true" or "false" behind the switch,
 * and kScanner, whose structured details hold the two check boxes and the buffer duration. Each
 * edit builds a whole param and sends it through _saveParam(), which takes over what the provider
 * returns and redraws from that. _loading and _saving shut out further edits meanwhile, and
 * refresh() returns a control to its stored value when an edit is refused.
 */
#include "screens/settings/settings_scanner.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_failure.h"
#include "screens/settings/settings_switch.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/loader.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QCheckBox *settingsCheckBox(QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setMinimumHeight(44);
    box->setFont(Theme::font(16));
    box->setStyleSheet(u"QCheckBox::indicator { width: 24px; height: 24px; }"_s);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

} // namespace

SettingsScanner::SettingsScanner(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
{
    _scanner.name = kScanner;
    _scanner.type = PosParams::kStructured;

    auto *header = new QWidget;
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    _title = Theme::label({}, 17, Theme::text);
    _switch = new SettingsSwitch;
    headerLayout->addWidget(_title, 1);
    headerLayout->addWidget(_switch);

    _body = new QStackedWidget;
    _body->addWidget(new Loader);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(4);
    _keyDown = settingsCheckBox(content);
    _timer = settingsCheckBox(content);
    QList<DropdownEntry> choices;
    // Twenty choices, 100 to 2000 in steps of 100; the 700 that refresh() falls back to is one of
    // them.
    for (int ms = 100; ms <= 2000; ms += 100)
        choices.append({.value = ms, .text = QString::number(ms)});
    _buffer = new FormDropdown(
        {.label = tr("Buffer Duration"), .items = choices, .onChanged = [this](const QVariant &value) {
             fireAndForget(
                 _changeBufferDuration(value.toLongLong()), u"SettingsScanner _changeBufferDuration"_s);
         }});
    column->addWidget(_keyDown);
    column->addWidget(_timer);
    column->addWidget(_buffer);
    column->addStretch();
    _body->addWidget(content);

    _block = new SettingsBlock(header, _body, true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_block);

    connect(_switch, &SettingsSwitch::toggled, this,
        [this](bool on) { fireAndForget(_scannerToggled(on), u"SettingsScanner _scannerToggled"_s); });
    // clicked() comes only from the user. toggled() would also fire on the setChecked() in
    // refresh() and start another save.
    connect(_keyDown, &QCheckBox::clicked, this,
        [this] { fireAndForget(_toggleValue(u"useKeyDownEvent"_s), u"SettingsScanner _toggleValue"_s); });
    connect(_timer, &QCheckBox::clicked, this,
        [this] { fireAndForget(_toggleValue(u"useTimer"_s), u"SettingsScanner _toggleValue"_s); });
    followLanguage(this, [this] {
        _title->setText(tr("Barcode scanner"));
        _keyDown->setText(tr("Use keyDown event"));
        _timer->setText(tr("Use timer"));
        _buffer->caption()->setText(tr("Buffer Duration"));
    });
    refresh();
    fireAndForget(_load(), u"SettingsScanner _load"_s);
}

// The base for an edit: a copy of the stored details, or the defaults when there are none or they
// are empty, so that changing one key still sends a full set.
JsonObject SettingsScanner::editableDetails() const
{
    if (_scanner.details && !_scanner.details->isEmpty())
        return *_scanner.details;
    return PosParams::scannerDefaultDetails();
}

void SettingsScanner::refresh()
{
    _body->setCurrentIndex(_loading ? 0 : 1);
    _block->setInactive(!_on || _loading || _saving);
    _switch->showValue(_on);
    _switch->setEnabled(!_loading && !_saving);
    const bool editable = _on && !_saving && !_loading;
    // Only what is stored shows: no "scanner" row, nothing ticked.
    const JsonObject details = _scanner.details.value_or(JsonObject {});
    _keyDown->setChecked(details.value(u"useKeyDownEvent"_s).toBool());
    const bool timer = details.value(u"useTimer"_s).toBool();
    _timer->setChecked(timer);
    _keyDown->setEnabled(editable);
    _timer->setEnabled(editable);
    _buffer->setVisible(timer);
    _buffer->setEnabled(editable);
    const QCborValue buffer = details.value(u"bufferDuration"_s);
    // A stored 300 shows as 300; a missing or non-integer value shows as 700, which is not saved
    // by being shown.
    _buffer->setValue(buffer.isInteger() ? buffer.toInteger() : 700);
}

QCoro::Task<> SettingsScanner::_load()
{
    QPointer<SettingsScanner> self(this);
    _loading = true;
    refresh();
    QMap<QString, PosParams> params;
    try {
        auto pending = _providers.restaurant().getParams(true);
        params = co_await std::move(pending);
    } catch (const std::exception &e) {
        loge(u"SettingsScanner _load error"_s, e);
        // After an error _on and _scanner keep what they held; only a widget that still exists can
        // show the message.
        if (self) {
            _loading = false;
            refresh();
            SnackBar::open(this, QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    const auto enabled = params.constFind(kEnabled);
    // Only the exact text "true" means on; a missing row, "false" or "True" means off.
    _on = enabled != params.constEnd() && enabled->value == u"true"_s;
    const auto scanner = params.constFind(kScanner);
    if (scanner != params.constEnd())
        _scanner = *scanner;
    _loading = false;
    refresh();
}

QCoro::Task<> SettingsScanner::_scannerToggled(bool on)
{
    QPointer<SettingsScanner> self(this);
    if (_loading || _saving) {
        refresh();
        co_return;
    }
    // Switching on without stored details takes two saves, the defaults first and then the flag.
    // If the first fails the flag is not sent, so the scanner is not switched on without details.
    // Switching off sends the flag alone and keeps the details.
    if (on && (!_scanner.details || _scanner.details->isEmpty())) {
        PosParams defaults;
        defaults.name = kScanner;
        defaults.type = PosParams::kStructured;
        defaults.details = PosParams::scannerDefaultDetails();
        auto pending2 = _saveParam(defaults);
        const bool stored = co_await std::move(pending2);
        if (!self || !stored)
            co_return;
    }
    PosParams enabled;
    enabled.name = kEnabled;
    enabled.type = PosParams::kPlain;
    enabled.value = on ? u"true"_s : u"false"_s;
    auto pending3 = _saveParam(enabled);
    co_await std::move(pending3);
}

QCoro::Task<> SettingsScanner::_toggleValue(QString key)
{
    // The click has already changed the tick, so refresh() sets it back to the stored value.
    if (_loading || _saving) {
        refresh();
        co_return;
    }
    JsonObject details = editableDetails();
    // The stored value is reversed, whatever the box shows: true becomes false, and a missing key
    // counts as false and becomes true.
    details.insert(key, !details.value(key).toBool());
    // A copy is edited, so _scanner still holds the stored state for refresh() while the save runs
    // and if it fails.
    PosParams changed = _scanner;
    changed.name = kScanner;
    changed.type = PosParams::kStructured;
    changed.restaurantId.clear();
    changed.value.clear();
    changed.details = details;
    auto pending4 = _saveParam(changed);
    co_await std::move(pending4);
}

QCoro::Task<> SettingsScanner::_changeBufferDuration(qint64 milliseconds)
{
    if (_loading || _saving) {
        refresh();
        co_return;
    }
    JsonObject details = editableDetails();
    // The number is stored as given: its range comes from the dropdown's choices alone.
    details.insert(u"bufferDuration"_s, milliseconds);
    PosParams changed = _scanner;
    changed.name = kScanner;
    changed.type = PosParams::kStructured;
    changed.restaurantId.clear();
    changed.value.clear();
    changed.details = details;
    auto pending5 = _saveParam(changed);
    co_await std::move(pending5);
}

// Stores one param and takes over the answer. It does not check _saving itself, so its callers do
// that first. True means that the save went through and the widget still exists.
QCoro::Task<bool> SettingsScanner::_saveParam(PosParams parameter)
{
    QPointer<SettingsScanner> self(this);
    _saving = true;
    refresh();
    std::optional<PosParams> stored;
    auto storing
        = [](RestaurantProvider &provider, PosParams param, std::optional<PosParams> &out) -> QCoro::Task<> {
        auto pending6 = provider.saveParam(std::move(param));
        out = co_await std::move(pending6);
    };
    QCoro::Task<bool> running = SettingsFailure::run(
        this, u"SettingsScanner _saveParam"_s, storing(_providers.restaurant(), parameter, stored), [self] {
            self->_saving = false;
            self->refresh();
        });
    const bool ok = co_await std::move(running);
    if (!ok || !self)
        co_return false;
    // With nothing returned the state stays as it was, though the result is still true. Any name
    // but kEnabled lands in _scanner, so a third param would need a branch of its own.
    if (stored) {
        if (parameter.name == kEnabled)
            _on = stored->value == u"true"_s;
        else
            _scanner = *stored;
    }
    _saving = false;
    refresh();
    co_return true;
}

} // namespace quelby
