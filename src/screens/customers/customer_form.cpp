/*
 * Builds and runs the edit form for one customer: personal data, addresses, extra details and
 * fiscal data. The constructor turns the given customer, or a fresh one, into JSON held in _item
 * and _addresses, and the field callbacks write each edit back there. Validators and refresh()
 * read that JSON rather than the widgets, so an edit must be stored before either runs. refresh()
 * re-derives what depends on country, role, window width and language. save() validates, turns the
 * JSON back into models, hands them to the order engine and reports the outcome through
 * saveFinished and onSave.
 */
#include "screens/customers/customer_form.h"

#include "helpers/async.h"
#include "helpers/email_check.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_delivery_config.h"
#include "network/order_api.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "screens/customers/customer_address_form.h"
#include "screens/customers/customer_history.h"
#include "screens/customers/customer_info_parts.h"
#include "screens/customers/customer_tabs.h"
#include "screens/order/order_failure.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_input_date.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Longest text a field takes; typed or pasted text past it is cut.
constexpr int kMaxText = 200;
// Applied both to the phone prefilled from the search text and to what is typed into the phone
// field.
constexpr int kMaxPhone = 20;

// Only the decimal digits of a text, in their order.
QString digitsOf(QString text)
{
    // Static, so the pattern is compiled once. The class lists ASCII digits only, so digits of
    // other scripts are dropped too.
    static const QRegularExpression other(u"[^0-9]"_s);
    return text.remove(other);
}

// A missing key, a null and a number all read as an empty text, so callers can treat them alike as
// not filled in.
QString textAt(const JsonObject &item, const QString &key)
{
    const JsonValue value = item.value(key);
    return value.isString() ? value.toString() : QString();
}

FlexRow *formRow(const QList<QWidget *> &parts)
{
    auto *row = new FlexRow(parts);
    row->layout()->setSpacing(20);
    return row;
}

} // namespace

// Returns the missing fiscal fields by key, judged together because they depend on each other.
// Example outside Mexico: a tax ID alone yields errors for name, document type, postal code and
// address, and for the regime with e-invoicing. Choosing type "03" then clears the name and type
// errors but asks for a document number.
QMap<QString, QString> CustomerForm::fiscalErrors(const JsonObject &item, bool mexico, bool eInvoicing)
{
    const QString fill = tr("Fill in the field");
    const bool taxId = !textAt(item, u"tax_id"_s).isEmpty();
    const QString docType = textAt(item, u"fiscal_doc_type"_s);
    const bool docChosen = !docType.isEmpty();
    const bool noName = textAt(item, u"fiscal_name"_s).isEmpty();
    QMap<QString, QString> errors;
    // A tax ID needs a name, except that outside Mexico a chosen document type stands in for it.
    if (taxId && noName && !(!mexico && docChosen))
        errors.insert(u"fiscal_name"_s, fill);
    // Same situation as the name error outside Mexico: both fields are marked, and filling either
    // one clears both marks.
    if (!mexico && taxId && noName && !docChosen)
        errors.insert(u"fiscal_doc_type"_s, fill);
    // The document fields exist only outside Mexico; a stored type there must
    // not stop a Save through a field nobody can see.
    if (!mexico && docChosen && docType != u"02"_s && textAt(item, u"fiscal_doc_number"_s).isEmpty())
        errors.insert(u"fiscal_doc_number"_s, fill);
    // Postal code and regime follow the tax ID in every country; the address is asked for only
    // outside Mexico, where its field is shown.
    if (taxId && textAt(item, u"fiscal_zip"_s).isEmpty())
        errors.insert(u"fiscal_zip"_s, fill);
    if (!mexico && taxId && textAt(item, u"fiscal_address"_s).isEmpty())
        errors.insert(u"fiscal_address"_s, fill);
    if (eInvoicing && taxId && textAt(item, u"fiscal_regime"_s).isEmpty())
        errors.insert(u"fiscal_regime"_s, fill);
    return errors;
}

CustomerForm::CustomerForm(ProviderTree &providers, OrderProvider &engine, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _engine(engine)
    , _options(std::move(options))
    , _wide(new WideWatcher(this))
{
    // Restaurant settings are read here once: a later change of e-invoicing or of the default city
    // does not reach a form that is already open, while the country check in mexico() is made anew
    // each time.
    RestaurantProvider &restaurant = _providers.restaurant();
    _eInvoicing = restaurant.restaurant() && restaurant.restaurant()->eInvoicing;
    const auto &config = restaurant.deliveryConfig();
    const QString defaultCity = config ? config->city : QString();
    const QString defaultCountry = restaurant.restaurant() ? restaurant.restaurant()->country : QString();
    // Makes a blank address that already belongs to the customer and carries the restaurant's city
    // and country. Without delivery settings or a restaurant these stay empty.
    const auto newAddress = [&](const QString &clientId) {
        PosClientAddress address;
        address.clientId = clientId;
        address.city = defaultCity;
        address.country = defaultCountry;
        return address.toJson();
    };
    if (!_options.client) {
        PosClient fresh;
        // The id is made here, before any save, so that the first address can refer to its
        // customer right away.
        fresh.id = newTimeUuid();
        // The search text becomes the phone: "+52 55-1234" gives "52551234". A search by name
        // leaves no digits and so an empty phone.
        fresh.phone = digitsOf(_options.search).left(kMaxPhone);
        const auto &groups = restaurant.clientGroups();
        // Preselects the group with the lowest key, or 0 for no group. The group validator treats
        // 0 as not filled in.
        fresh.restaurantClientGroupId = groups.isEmpty() ? 0 : groups.firstKey();
        _item = fresh.toJson();
        _addresses.append(newAddress(fresh.id));
    } else {
        _item = _options.client->toJson();
        for (const PosClientAddress &a : _options.client->addresses)
            _addresses.append(a.toJson());
        // The form shows at least one address block. The blank address is added before the opening
        // state is taken below, so it counts as already there and not as an edit by the staff.
        if (_addresses.isEmpty())
            _addresses.append(newAddress(_options.client->id));
        if (_eInvoicing)
            _rfc = _options.client->taxId;
        // What the staff see as they open it, read the way Save reads the
        // form: Save writes only what differs from it.
        ClientOpened opened {.client = PosClient::fromJson(_item), .addresses = {}};
        for (const JsonObject &a : std::as_const(_addresses))
            opened.addresses.append(PosClientAddress::fromJson(a));
        _opened = std::move(opened);
    }
    // The order is fixed at opening. save() passes this id, so a change of the engine's current
    // order while the form is open does not redirect the customer to another order.
    if (const std::optional<PosOrder> &order = _engine.order())
        _orderId = order->id;

    // Each edit of the tax ID restarts this single-shot timer, so the regime field gets the new
    // tax ID only after a pause in typing. The timeout reads _item and therefore takes the latest
    // text.
    _rfcTimer.setSingleShot(true);
    _rfcTimer.setInterval(kTaxIdDebounceMs);
    connect(&_rfcTimer, &QTimer::timeout, this, [this] {
        _rfc = textAt(_item, u"tax_id"_s);
        if (_regime)
            _regime->setTaxId(_rfc);
    });

    // The callbacks below outlive this constructor and may be called late, so they hold a guarded
    // pointer and do nothing once the form is gone.
    QPointer<CustomerForm> self(this);
    // For dropdowns with numeric values. The value is stored as an integer, and one that cannot be
    // converted becomes 0.
    const auto changed = [self](const QString &key) {
        return [self, key](const QVariant &value) {
            if (self)
                self->onFormChanged(key, qint64(value.toLongLong()));
        };
    };
    // Ignores the value passed in and looks up the field's error in the check of the whole item,
    // since one fiscal field can make another required.
    const auto fiscalCheck = [self](const QString &key) {
        return [self, key](const QVariant &) {
            return self ? fiscalErrors(self->_item, self->mexico(), self->_eInvoicing).value(key) : QString();
        };
    };

    // Personal data.
    FormInput *firstName = textInput(u"first_name"_s);
    FormInput *lastName = textInput(u"last_name"_s);
    FormInput *phone = textInput(u"phone"_s, true);
    auto *group = new FormDropdown({.value = _item.value(u"restaurant_client_group_id"_s).toInteger(),
        .label = u"Group*"_s,
        .onChanged = changed(u"restaurant_client_group_id"_s),
        .validator = [self](const QVariant &value) {
            if (!self || !self->groupRequired())
                return QString();
            // The id must also exist among the present groups, so a customer whose stored group is
            // no longer in the list has to be given another one.
            const qint64 id = value.toLongLong();
            return id != 0 && self->_providers.restaurant().clientGroups().contains(id)
                ? QString()
                : tr("Fill in the field");
        }});
    _dropdowns.insert(u"restaurant_client_group_id"_s, group);

    // Additional info.
    const QDate today = _providers.clock().now().toLocalTime().date();
    // The provider clock in local time decides what today is, so no birthday after the local day
    // can be chosen. In 2030 the range would begin on 1 January 1910.
    _birthday = new FormInputDate({.value = textAt(_item, u"dob"_s),
        .label = u"Birthday"_s,
        .firstDate = QDate(today.year() - 120, 1, 1),
        .lastDate = today,
        .onChanged =
            [self](const QString &value) {
                if (self)
                    self->onFormChanged(u"dob"_s, value);
            },
        .clock = &_providers.clock()});
    auto *gender = new FormDropdown({.value = _item.value(u"gender"_s).toInteger(),
        .label = u"Gender"_s,
        .onChanged = changed(u"gender"_s)});
    _dropdowns.insert(u"gender"_s, gender);
    FormInput *email = textInput(u"email"_s);
    FormInput *comment = textInput(u"comment"_s);

    // Fiscal data.
    FormInput *fiscalName = textInput(u"fiscal_name"_s);
    FormInput *taxId = textInput(u"tax_id"_s);
    auto *docType = new FormDropdown({.value = textAt(_item, u"fiscal_doc_type"_s),
        .label = u"Document type"_s,
        .onChanged =
            [self](const QVariant &value) {
                if (self)
                    self->onFormChanged(u"fiscal_doc_type"_s, value.toString());
            },
        .validator = fiscalCheck(u"fiscal_doc_type"_s)});
    _dropdowns.insert(u"fiscal_doc_type"_s, docType);
    FormInput *docNumber = textInput(u"fiscal_doc_number"_s);
    // Takes the place of the document number while that is hidden; refresh() shows one or the
    // other, or neither in a narrow window.
    _docNumberSpace = new QWidget;
    QSizePolicy spacePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacePolicy.setHorizontalStretch(1);
    _docNumberSpace->setSizePolicy(spacePolicy);
    FormInput *zip = textInput(u"fiscal_zip"_s);
    FormInput *fiscalAddress = textInput(u"fiscal_address"_s);
    QList<QWidget *> lastRow {zip, fiscalAddress};
    // The regime field exists only with e-invoicing; elsewhere _regime must be checked for null
    // before use.
    if (_eInvoicing) {
        _regime = new FiscalRegimeDropdown({.taxId = _rfc,
            .value = textAt(_item, u"fiscal_regime"_s),
            .onChanged =
                [self](const QString &value) {
                    if (self)
                        self->onFormChanged(u"fiscal_regime"_s, value);
                },
            .validator =
                [self](const QString &) {
                    return self ? fiscalErrors(self->_item, self->mexico(), true).value(u"fiscal_regime"_s)
                                : QString();
                },
            .fetch = _options.fetchRegimes ? _options.fetchRegimes
                                           : FiscalRegimeDropdown::Fetch(&OrderApi::getFiscalRegimes)});
        lastRow.append(_regime);
    }

    // The page.
    auto *inner = new QWidget;
    auto *page = new QVBoxLayout(inner);
    page->setContentsMargins(0, 0, 0, 20);
    page->setSpacing(10);
    // Titles are created without text and remembered with their key, so that the language callback
    // can fill them at each change of language.
    const auto title = [this, page](const QString &key) {
        auto *bar = new CustomerInfoTitle(QString());
        _titles.append({bar->titleLabel(), key});
        page->addWidget(bar);
    };
    // Wraps a row in a holder of its own with side margins. refresh() hides the document row by
    // going from the dropdown up to this holder, so the nesting must stay as it is.
    const auto fields = [page](const QList<QWidget *> &parts) {
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(20, 0, 20, 0);
        column->addWidget(formRow(parts));
        page->addWidget(holder);
    };
    title(u"personal"_s);
    fields({firstName, lastName});
    fields({phone, group});
    title(u"addresses"_s);
    // Each block writes to its entry of _addresses by index. The list must therefore not be
    // reordered or shortened after this loop, or edits would land in another address.
    for (qsizetype i = 0; i < _addresses.size(); ++i) {
        auto *block = new CustomerAddressForm(_providers,
            {.address = _addresses.at(i),
                .onChanged =
                    [self, i](const QString &key, const JsonValue &value) {
                        if (self)
                            self->_addresses[i].insert(key, value);
                    },
                .onAddressChanged =
                    [self, i](const JsonObject &values) {
                        if (!self)
                            return;
                        // Merges the reported keys into the address and leaves its other keys
                        // alone. This also carries values that have no field of their own, such as
                        // the country of a picked place.
                        for (auto it = values.cbegin(); it != values.cend(); ++it)
                            self->_addresses[i].insert(it.key(), it.value());
                    },
                .number = int(i + 1),
                .placesBaseUrl = _options.placesBaseUrl});
        _addressForms.append(block);
        fields({block});
    }
    title(u"extra"_s);
    fields({_birthday, gender});
    fields({email});
    fields({comment});
    title(u"fiscal"_s);
    fields({fiscalName, taxId});
    fields({docType, docNumber, _docNumberSpace});
    fields(lastRow);
    page->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);

    // Buttons: Cancel and Save at the top right in a wide window; Cancel
    // alone on top and Save in a bar under the page in a narrow one.
    _cancel = new SmallButton({.action =
                                   [self] {
                                       if (self && self->_options.onCancel)
                                           self->_options.onCancel();
                                   },
        .style = BtnStyle::white,
        .height = 48});
    // Shared by both Save buttons. save() is a coroutine and a click cannot wait for it, so it is
    // started detached.
    const auto saveAction = [self] {
        if (self)
            fireAndForget(self->save(), u"CustomerForm _save"_s);
    };
    _saveTop = new SmallButton({.action = saveAction, .style = BtnStyle::red, .height = 48});
    _saveBottom
        = new SmallButton({.action = saveAction, .style = BtnStyle::red, .fontSize = 18, .height = 55});
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 10, 20, 10);
    buttons->setSpacing(10);
    // Two stretching spacers flank the buttons and one is shown at a time: the leading one pushes
    // the buttons right in a wide window, the trailing one keeps Cancel at the left in a narrow
    // one.
    auto *leadSpace = new QWidget;
    leadSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buttons->addWidget(leadSpace, 1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_saveTop);
    // In a narrow window Cancel keeps its own width at the left.
    auto *trailSpace = new QWidget;
    trailSpace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    buttons->addWidget(trailSpace, 1);
    _saveBar = new QWidget;
    _saveBar->setFixedHeight(75);
    auto *barRow = new QHBoxLayout(_saveBar);
    barRow->setContentsMargins(20, 10, 20, 10);
    barRow->addWidget(_saveBottom);

    auto *formColumn = new QVBoxLayout;
    formColumn->setSpacing(0);
    formColumn->addLayout(buttons);
    formColumn->addWidget(scroll, 1);
    formColumn->addWidget(_saveBar);
    _side = new QWidget;
    auto *sideColumn = new QVBoxLayout(_side);
    sideColumn->setContentsMargins(0, 20, 20, 20);
    sideColumn->addWidget(new CustomerHistory(_providers, QString()));
    sideColumn->addStretch();
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    // The form takes two thirds of a wide window and the history one third; with the history
    // hidden, the form gets the full width.
    columns->addLayout(formColumn, 2);
    columns->addWidget(_side, 1);

    // refresh() is needed here as well, because the blank space beside the document type depends
    // on the width.
    connect(_wide, &WideWatcher::wideChanged, this, [this, leadSpace, trailSpace](bool wide) {
        _saveTop->setVisible(wide);
        _saveBar->setVisible(!wide);
        _side->setVisible(wide);
        leadSpace->setVisible(wide);
        trailSpace->setVisible(!wide);
        refresh();
    });
    // The signal tells of later changes only, so the first state is set by hand. Both places must
    // switch the same five widgets.
    _saveTop->setVisible(_wide->wide());
    _saveBar->setVisible(!_wide->wide());
    _side->setVisible(_wide->wide());
    leadSpace->setVisible(_wide->wide());
    trailSpace->setVisible(!_wide->wide());

    // Must come after all fields are built, since refresh() looks them up in the maps and uses
    // them without a null check. The captions of group and tax ID are left to refresh(), because
    // they depend on more than the language.
    followLanguage(this,
        [this, firstName, lastName, phone, gender, email, comment, fiscalName, docType, docNumber, zip,
            fiscalAddress] {
            for (const auto &[label, key] : std::as_const(_titles))
                label->setText(customerSectionName(key));
            firstName->caption()->setText(tr("First name") + u'*');
            lastName->caption()->setText(tr("Last name"));
            phone->caption()->setText(tr("Phone"));
            _birthday->caption()->setText(tr("Birthday"));
            gender->caption()->setText(tr("Gender"));
            // Items are set again for each language; the values 1 and 2 are what is stored, so the
            // choice does not depend on the shown text.
            gender->setItems(
                {{.value = qint64(1), .text = tr("Male")}, {.value = qint64(2), .text = tr("Female")}});
            email->caption()->setText(tr("Email"));
            comment->caption()->setText(tr("Comment"));
            fiscalName->caption()->setText(tr("Name or Company name"));
            docType->caption()->setText(tr("Document type"));
            docNumber->caption()->setText(tr("Document number"));
            zip->caption()->setText(tr("Postal code"));
            fiscalAddress->caption()->setText(tr("Address"));
            _cancel->setText(tr("Cancel"));
            _saveTop->setText(tr("Save"));
            _saveBottom->setText(tr("Save"));
            refresh();
        });
    // Groups, country and the restaurant's settings can change while the form is open; the lists
    // and visible fields then follow without touching the edits in _item.
    connect(&restaurant, &RestaurantProvider::changed, this, &CustomerForm::refresh);
}

CustomerForm::~CustomerForm() = default;

// The country code is compared without regard to case. Without a restaurant the answer is false,
// so the fields for other countries are shown.
bool CustomerForm::mexico() const
{
    const auto &restaurant = _providers.restaurant().restaurant();
    return restaurant && restaurant->country.toLower() == u"mx"_s;
}

// The waiter's role takes precedence over the session's. With neither present the role is empty,
// equals no role, and the group field stays hidden.
bool CustomerForm::roleChoosesGroup() const
{
    const auto &waiter = SessionProvider::waiter();
    const auto &session = SessionProvider::session();
    const std::optional<Role> role = waiter ? std::optional<Role>(waiter->roleId)
        : session                           ? std::optional<Role>(session->roleId)
                                            : std::nullopt;
    return role == Role::owner || role == Role::manager;
}

bool CustomerForm::groupRequired() const
{
    // A restaurant without customer groups offers nothing to choose: the
    // field cannot be required then, or no customer could be saved.
    return roleChoosesGroup() && !_providers.restaurant().clientGroups().isEmpty();
}

// Creates a text field bound to a key of _item, picks its validator by key, and registers it in
// _inputs, where refresh(), isShown() and setBusy() find it. A key that matches no branch, such as
// "last_name" or "tax_id", gets no validator.
FormInput *CustomerForm::textInput(const QString &key, bool phone)
{
    QPointer<CustomerForm> self(this);
    FormInput::Options options {.value = textAt(_item, key),
        // A caption is given so that the field has one; the language sets it.
        .label = key,
        .maxLines = 1,
        .onChanged = [self, key](const QString &text) {
            if (self)
                self->onFormChanged(key, text);
        }};
    options.maxLength = kMaxText;
    if (phone) {
        options.keyboardType = KeyboardType::phone;
        // Strips everything but digits and then cuts to 20, in this order, so that separators in a
        // pasted number do not use up the length.
        options.inputFormatters = {[](const QString &text) { return digitsOf(text).left(kMaxPhone); }};
        // An empty phone passes, as the field is optional. Otherwise the text must read as a
        // number, which refuses one such as "12-34".
        options.validator = [](const QString &text) {
            bool ok = true;
            if (!text.isEmpty())
                text.toDouble(&ok);
            return ok ? QString() : tr("The field is invalid");
        };
    } else if (key == u"first_name"_s) {
        options.validator
            = [](const QString &text) { return text.isEmpty() ? tr("Fill in the field") : QString(); };
    } else if (key == u"email"_s) {
        options.keyboardType = KeyboardType::email;
        options.validator = [](const QString &text) {
            return text.isEmpty() || isValidEmail(text) ? QString() : tr("The field is invalid");
        };
    } else if (key.startsWith(u"fiscal_"_s)) {
        options.validator = [self, key](const QString &) {
            return self ? fiscalErrors(self->_item, self->mexico(), self->_eInvoicing).value(key) : QString();
        };
    }
    auto *input = new FormInput(std::move(options));
    _inputs.insert(key, input);
    return input;
}

// Stores first and refreshes afterwards, because refresh() decides from _item which fields to
// show. Text that arrives here is already in its stored form.
void CustomerForm::onFormChanged(const QString &key, const JsonValue &value)
{
    _item.insert(key, value);
    if (key == u"tax_id"_s && _eInvoicing)
        _rfcTimer.start();
    refresh();
}

// Brings lists, captions and visibility in line with the current state; it can be run at any time
// once the fields exist. Hiding a field does not clear its value in _item, so save() still reads
// it.
void CustomerForm::refresh()
{
    const bool inMexico = mexico();
    const bool wide = _wide->wide();
    RestaurantProvider &restaurant = _providers.restaurant();

    FormDropdown *group = _dropdowns.value(u"restaurant_client_group_id"_s);
    QList<DropdownEntry> groups;
    const auto &clientGroups = restaurant.clientGroups();
    for (auto it = clientGroups.cbegin(); it != clientGroups.cend(); ++it)
        groups.append({.value = it.key(), .text = it->name});
    group->setItems(groups);
    group->setVisible(roleChoosesGroup());
    group->caption()->setText(groupRequired() ? tr("Group") + u'*' : tr("Group"));

    _inputs.value(u"tax_id"_s)->caption()->setText(inMexico ? u"RFC"_s : tr("Tax ID"));

    const bool tbai = restaurant.restaurant() && restaurant.restaurant()->enableTbai;
    FormDropdown *docType = _dropdowns.value(u"fiscal_doc_type"_s);
    // Only the text of the empty entry depends on the restaurant setting. Its value stays an empty
    // string, which the rest of the form reads as no document type chosen.
    docType->setItems({{.value = QString(), .text = tbai ? tr("Local customer") : tr("Not available")},
        {.value = u"02"_s, .text = tr("Tax ID", "document type")}, {.value = u"03"_s, .text = tr("Passport")},
        {.value = u"04"_s, .text = tr("Official ID")},
        {.value = u"05"_s, .text = tr("Residence certificate")}, {.value = u"06"_s, .text = tr("Other")}});
    const bool docChosen = !textAt(_item, u"fiscal_doc_type"_s).isEmpty();
    // The row of the document fields stands only outside Mexico.
    docType->parentWidget()->parentWidget()->setVisible(!inMexico);
    // Shown for every chosen type, including "02", for which fiscalErrors() does not demand a
    // number.
    _inputs.value(u"fiscal_doc_number"_s)->setVisible(docChosen);
    _docNumberSpace->setVisible(!docChosen && wide);
    _inputs.value(u"fiscal_address"_s)->setVisible(!inMexico);
}

// Looks for the key among text inputs, then dropdowns, then the regime field; a key found in none
// of them gives false. Visibility is asked relative to the form, so the answer holds even while
// the form itself is not on screen.
bool CustomerForm::isShown(const QString &key) const
{
    QWidget *w = _inputs.value(key);
    if (!w)
        w = _dropdowns.value(key);
    if (!w && key == u"fiscal_regime"_s)
        w = _regime;
    return w && w->isVisibleTo(this);
}

// Both buttons exist all the time; this returns the one that the current width makes visible.
SmallButton *CustomerForm::saveButton() const
{
    return _wide->wide() ? _saveTop : _saveBottom;
}

void CustomerForm::setBusy(bool busy)
{
    _busy = busy;
    for (FormInput *input : std::as_const(_inputs))
        input->setReadOnly(busy);
}

// Emits saveFinished after a failed validation, a success or an error. It stays silent when a save
// is already running or when the form was destroyed during the wait.
QCoro::Task<> CustomerForm::save()
{
    // Keeps a second click from starting another save while the first one is still waiting.
    if (_busy)
        co_return;
    if (!FormFieldFrame::validateAll(this)) {
        SnackBar::open(this, tr("The form is invalid"));
        emit saveFinished();
        co_return;
    }
    setBusy(true);
    // The form can be closed during the wait. After it, no member may be touched until this
    // pointer has been checked, in the catch block too.
    QPointer<CustomerForm> self(this);
    try {
        // The models are built before the wait, so edits made while the request runs are not part
        // of this save.
        const PosClient client = PosClient::fromJson(_item);
        QList<PosClientAddress> addresses;
        for (const JsonObject &a : std::as_const(_addresses))
            addresses.append(PosClientAddress::fromJson(a));
        auto saving = _engine.addClientAndApplyToOrder(client, addresses, _opened, _orderId);
        const QString id = co_await std::move(saving);
        if (!self)
            co_return;
        // The form is unlocked before the signal and onSave, so whoever reacts to them finds it
        // ready for use again.
        setBusy(false);
        emit saveFinished();
        if (_options.onSave)
            _options.onSave(id);
    } catch (const std::exception &e) {
        // Reported before the pointer check, so a failure is recorded even if the form is gone;
        // only the message on screen needs the form.
        const QString text = OrderFailure::report(u"CustomerForm"_s, u"_save"_s, e);
        if (!self)
            co_return;
        setBusy(false);
        SnackBar::open(this, text);
        emit saveFinished();
    }
}

} // namespace quelby
