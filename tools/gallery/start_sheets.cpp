// The first page of the application, the busy step of the sign-in, and the
// count badges of the bars.
#include "gallery.h"
#include "helpers/clock.h"
#include "providers/provider_tree.h"
#include "screens/start/start_screen.h"
#include "screens/start_frame.h"
#include "services/app_context.h"
#include "widget/bar_button.h"
#include "widget/count_badge.h"
#include "widget/loader.h"
#include "widget/notification_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// A clock far ahead: no session is current and the start page welcomes the
// user.
class LateClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2200, 1, 1), QTime(12, 0), Qt::UTC); }
};

struct StartWorld
{
    LateClock clock;
    AppContext context;
    ProviderTree *tree;

    StartWorld()
    {
        ProviderTree::Options options;
        options.clock = &clock;
        options.loadSession = false;
        options.syncIntervalMs = 3'600'000;
        tree = new ProviderTree(options, sheetScope());
    }
};

StartWorld &startWorld()
{
    return perSheet<StartWorld>();
}

QWidget *startPage()
{
    StartWorld &w = startWorld();
    return new StartScreen(w.context, *w.tree);
}

QWidget *loadingStep()
{
    // The sign-in between its steps: the busy indicator under the logo.
    auto *page = new StartFrame;
    page->column()->addWidget(new Loader, 0, Qt::AlignHCenter);
    return page;
}

QWidget *badgedTab(const QString &text, const QString &count)
{
    auto *holder = new QWidget;
    holder->setFixedSize(220, 64);
    auto *tab = new BarButton(
        text, [] {}, false, nullptr, holder);
    tab->setGeometry(0, 10, 200, 50);
    auto *badge = new CountBadge(count, Qt::white, holder);
    badge->adjustSize();
    badge->move(200 - badge->width() / 2, 10 - badge->height() / 3);
    return holder;
}

QWidget *badges()
{
    return column(u"Count badges"_s,
        {grid({new CountBadge(u"3"_s), new CountBadge(u"12"_s), new CountBadge(u"128"_s)}, 6),
            grid({badgedTab(u"Online"_s, u"4"_s), badgedTab(u"Queue"_s, u"12"_s)}, 2)});
}

} // namespace

QList<Sheet> startSheets()
{
    return {
        // The session check runs once the page is shown; the picture waits
        // for its answer.
        {u"start_screen"_s, startPage, {},
            [](QWidget *page) { return !static_cast<StartScreen *>(page)->busy(); }},
        {u"sign_in_loading"_s, loadingStep, {}, {}, {.spinner = true}},
        {u"badges"_s, badges, {}},
    };
}

} // namespace quelby::gallery
