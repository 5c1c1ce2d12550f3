/*
 * Builds the strip of section buttons inside a sideways scroll area and keeps one of them current.
 * Each button's id in the group is the number of its tab, which is how a tap is turned back into a
 * tab. A tap and an outside caller both go through setCurrent, which stores the tab, restyles the
 * buttons and queues a scroll to the chosen one; only the tap then emits currentChanged. Button
 * texts are looked up from section keys, so they can be set anew when the language changes.
 */
#include "screens/customers/customer_tabs.h"

#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
// The order here is the order of the buttons in the strip. A tab left out gets no button, and
// tabButton returns null for it.
const QList<CustomerTab> kTabs {CustomerTab::personal, CustomerTab::addresses, CustomerTab::fiscal};
}

QString customerTabKey(CustomerTab tab)
{
    switch (tab) {
    case CustomerTab::personal:
        return u"personal"_s;
    case CustomerTab::addresses:
        return u"addresses"_s;
    case CustomerTab::fiscal:
        return u"fiscal"_s;
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new tab lacks its case.
    return QString();
}

// Keys are compared exactly, case included: "fiscal" gives the fiscal name, "Fiscal" the fallback.
// The texts are translated in the context of CustomerTabs, as this is a free function.
QString customerSectionName(const QString &key)
{
    if (key == u"personal"_s)
        return CustomerTabs::tr("Personal data");
    if (key == u"addresses"_s)
        return CustomerTabs::tr("Delivery info");
    if (key == u"fiscal"_s)
        return CustomerTabs::tr("Fiscal data");
    if (key == u"extra"_s)
        return CustomerTabs::tr("Additional info");
    return CustomerTabs::tr("Select");
}

CustomerTabs::CustomerTabs(QWidget *parent)
    : QWidget(parent)
    , _group(new QButtonGroup(this))
{
    auto *outer = new QHBoxLayout(this);
    auto *wide = new WideWatcher(this);
    const auto place = [outer](bool isWide) { outer->setContentsMargins(20, 0, isWide ? 40 : 20, 5); };
    // Sets the margins for the present width; the connection below only covers later changes.
    place(wide->wide());
    connect(wide, &WideWatcher::wideChanged, this, place);

    auto *strip = new QWidget;
    strip->setObjectName(u"customerTabs"_s);
    // The selector by object name keeps this background off the buttons, which would inherit a
    // sheet without a selector.
    strip->setStyleSheet(u"#customerTabs { background: %1; }"_s.arg(Theme::paleGreen.name()));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (CustomerTab tab : kTabs) {
        auto *button = new QPushButton;
        button->setCheckable(true);
        button->setFixedHeight(65);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Theme::font(16));
        _group->addButton(button, int(tab));
        row->addWidget(button);
    }
    row->addStretch();
    auto *scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(65);
    scroll->setStyleSheet(u"QScrollArea { background: %1; }"_s.arg(Theme::paleGreen.name()));
    outer->addWidget(scroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // idClicked comes from clicks and not from setChecked, so the restyling in setCurrent cannot
    // emit currentChanged again. A tap on the tab that is already current does emit it.
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) {
        setCurrent(CustomerTab(id));
        emit currentChanged(_current);
    });
    followLanguage(this, [this] {
        for (CustomerTab tab : kTabs)
            tabButton(tab)->setText(customerSectionName(customerTabKey(tab)));
    });
    setCurrent(CustomerTab::personal);
}

QAbstractButton *CustomerTabs::tabButton(CustomerTab tab) const
{
    return _group->button(int(tab));
}

void CustomerTabs::setCurrent(CustomerTab tab)
{
    _current = tab;
    restyle();
    // Once the strip has laid out the new look.
    QTimer::singleShot(0, this, &CustomerTabs::showCurrent);
}

// A narrower strip can push the current tab out of view, so it is scrolled to again after the
// event loop has dealt with this resize.
void CustomerTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &CustomerTabs::showCurrent);
}

void CustomerTabs::showCurrent()
{
    // A selected tab past the edge of a narrow strip (the Spanish fiscal
    // data tab) is scrolled into view whole; the first tab keeps the strip
    // at its left edge.
    if (QAbstractButton *button = tabButton(_current))
        _scroll->ensureWidgetVisible(button, 0, 0);
}

void CustomerTabs::restyle()
{
    for (CustomerTab tab : kTabs) {
        QAbstractButton *button = tabButton(tab);
        const bool on = tab == _current;
        // The group is exclusive, so unchecking its checked button has no effect. Going from
        // personal to fiscal, the first pass leaves personal checked, and checking fiscal in the
        // last pass releases it.
        button->setChecked(on);
        button->setStyleSheet(on
                ? u"QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                  "padding: 0 20px; }"_s.arg(Theme::main.name())
                : u"QPushButton { background: transparent; color: %1; border: none; "
                  "padding: 0 20px; }"_s.arg(Theme::main.name()));
    }
}

} // namespace quelby
