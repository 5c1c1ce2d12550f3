#include "gallery.h"
#include "screens/settings/settings_bar.h"
#include "screens/settings/settings_block.h"
#include "screens/settings/settings_row.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

QWidget *body(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setContentsMargins(12, 12, 12, 12);
    label->setMinimumHeight(120);
    return label;
}

// The bar, a row with an active and an inactive block (one with a footer),
// and a row with a single block.
QWidget *framePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsBar(u"Printer/s"_s, [] {}));
    auto *content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(16);
    auto *footer = new QPushButton(u"Test print"_s);
    footer->setMinimumHeight(48);
    content->addWidget(new SettingsRow({new SettingsBlock(new QLabel(u"Kitchen printer"_s),
                                            body(u"192.168.1.50 : 9100, 80 mm"_s), false, footer),
        new SettingsBlock(new QCheckBox(u"Scanner"_s), body(u"Switched off: the block is grey."_s), true)}));
    content->addWidget(new SettingsRow({new SettingsBlock(
        new QLabel(u"Card terminal"_s), body(u"One block: half the width when wide."_s))}));
    content->addStretch();
    layout->addLayout(content);
    return page;
}

} // namespace

QList<Sheet> settingsSheets()
{
    return {{u"settings_frame"_s, &framePage, {}}};
}

} // namespace quelby::gallery
