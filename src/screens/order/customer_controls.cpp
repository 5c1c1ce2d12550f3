#include "screens/order/customer_controls.h"

#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The control's name in grey, centred: these stand-ins say what will stand
// there, nothing more.
void nameBox(QWidget *box, const QString &name)
{
    box->setObjectName(name + u"Placeholder"_s);
    auto *label = Theme::label(name, 16, Theme::grey, QFont::Bold);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 16, 8, 16);
    column->addWidget(label);
    column->addStretch(1);
}

} // namespace

QWidget *CustomerControls::list(ProviderTree &, OrderProvider &, CustomerListArgs args)
{
    return new CustomerListPlaceholder(std::move(args));
}

QWidget *CustomerControls::info(ProviderTree &, OrderProvider &, CustomerInfoArgs args)
{
    return new CustomerInfoPlaceholder(std::move(args));
}

QWidget *CustomerControls::form(ProviderTree &, OrderProvider &, CustomerFormArgs args)
{
    return new CustomerFormPlaceholder(std::move(args));
}

CustomerListPlaceholder::CustomerListPlaceholder(CustomerListArgs args, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
{
    nameBox(this, u"CustomerList"_s);
    // Folded, the list is only as wide as what it shows.
    if (_args.collapsed)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setEnabled(!_args.disabled);
}

CustomerInfoPlaceholder::CustomerInfoPlaceholder(CustomerInfoArgs args, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
{
    nameBox(this, u"CustomerInfo"_s);
}

CustomerFormPlaceholder::CustomerFormPlaceholder(CustomerFormArgs args, QWidget *parent)
    : QWidget(parent)
    , _args(std::move(args))
{
    nameBox(this, u"CustomerForm"_s);
}

} // namespace quelby
