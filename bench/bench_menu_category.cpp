// The window thread's longest turn while the stand-alone menu page (1280 x 800)
// opens one category holding 5,000 products, then one holding 20,000, from
// the top of the menu, and while the staff then drag the scroll bar from the
// category's top to its end and back. Every turn counts, up to the frame after the
// page has settled; frames are rendered into an image, because an offscreen
// window that is never exposed skips its repaints. The floor is the longest
// turn of the same loop over as long a time without any work, in the same
// run. The goal: no turn over 50 ms. Each round is timed on its own; the
// median and the worst of the rounds are given.
#include "bench_median.h"
#include "db/db.h"
#include "goal_line.h"
#include "longest_turn.h"
#include "menu_page_world.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace quelby;
using namespace Qt::StringLiterals;
using quelby::bench::median;

namespace {

const QString kRestaurant = u"bench-category"_s;
constexpr int kSizes[] = {5000, 20000};
constexpr int kRounds = 5;
constexpr int kScrollSteps = 16;
// Turns after the last piece of work that still count: the page settles
// (layouts, the grid's size, its cards) within them.
constexpr qint64 kSettleMs = 150;

QString categoryId(int products)
{
    return u"cat-%1"_s.arg(products);
}

QList<PosMenu> menu()
{
    QList<PosMenu> entries;
    int num = 0;
    for (const int products : kSizes) {
        entries += bench::categoryOf(
            kRestaurant, categoryId(products), u"Everything %1"_s.arg(products), products, num);
        num += products + 1;
    }
    return entries;
}

struct Fixture : bench::MenuPageWorld
{
    Fixture()
        : MenuPageWorld(kRestaurant, menu())
    {
        openPage();
        settle();
    }

    PosMenu category(int products) const
    {
        for (const PosMenu &entry : tree->restaurant().menu().value(QStringView(kZeroUuid).toString())) {
            if (entry.id == categoryId(products))
                return entry;
        }
        std::fprintf(stderr, "no category of %d products\n", products);
        std::abort();
    }

    QScrollBar *scrollBar() const { return screen->gridScroll()->verticalScrollBar(); }

    void settle() { bench::spin(nullptr, kSettleMs); }
};

struct Round
{
    qint64 longest = 0;
    qint64 idle = 0;
    // The window thread's own CPU time in its longest turn and in its busiest
    // one: a long turn that used little of it waited (for a core, the
    // allocator, the kernel) rather than worked.
    double longestCpu = 0;
    double busiestCpu = 0;
};

// Times one action run in a turn of its own, with the frame that follows it
// and the turns until the page has settled and its next frame is drawn; then
// as long a time without work.
Round measure(Fixture &f, const std::function<void()> &action)
{
    Round round;
    QElapsedTimer took;
    {
        const bench::LongestTurn turn;
        took.start();
        bool done = false;
        QTimer::singleShot(0, f.screen, [&f, &action, &done] {
            action();
            f.frame();
            done = true;
        });
        bench::spin(&done, 0);
        f.settle();
        done = false;
        QTimer::singleShot(0, f.screen, [&f, &done] {
            f.frame();
            done = true;
        });
        bench::spin(&done, 0);
        round.longest = turn.longest();
        round.longestCpu = turn.longestCpuMs();
        round.busiestCpu = turn.busiestCpuMs();
    }
    round.idle = bench::idleLongestTurn(took.elapsed());
    return round;
}

void report(const std::string &what, const std::vector<Round> &rounds)
{
    std::vector<double> longest;
    std::vector<double> idle;
    std::vector<double> busiest;
    double worstCpu = 0;
    qint64 worstRound = -1;
    for (const Round &r : rounds) {
        longest.push_back(double(r.longest));
        idle.push_back(double(r.idle));
        busiest.push_back(r.busiestCpu);
        if (r.longest > worstRound) {
            worstRound = r.longest;
            worstCpu = r.longestCpu;
        }
    }
    const double worst = *std::max_element(longest.begin(), longest.end());
    const double worstIdle = *std::max_element(idle.begin(), idle.end());
    std::printf("%s: %zu rounds; longest turn median %.0f ms, worst %.0f ms; without work median %.0f ms, "
                "worst %.0f ms\n",
        what.c_str(), rounds.size(), median(longest), worst, median(idle), worstIdle);
    std::printf("  the window thread's own CPU time: in the worst round's longest turn %.1f ms; in the busiest "
                "turn, median %.1f ms, worst %.1f ms\n",
        worstCpu, median(busiest), *std::max_element(busiest.begin(), busiest.end()));
    bench::printTurnGoals(what, longest, idle);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    int rounds = kRounds;
    if (argc > 1)
        rounds = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    {
        Fixture f;
        for (const int products : kSizes) {
            const PosMenu category = f.category(products);
            std::vector<Round> opens;
            std::vector<Round> scrolls;
            int cards = 0;
            bool lastShown = false;
            for (int r = 0; r < rounds; ++r) {
                // Back at the top of the menu, untimed.
                f.screen->select(std::nullopt);
                f.settle();
                opens.push_back(measure(f, [&f, &category] { f.screen->select(category); }));
                cards = std::max(cards, int(f.screen->cards().size()));
                // Down to the end in even steps, as a drag of the scroll
                // bar's handle goes: each step its own turn.
                Round scroll;
                for (int step = 1; step <= kScrollSteps; ++step) {
                    QScrollBar *bar = f.scrollBar();
                    const Round one
                        = measure(f, [bar, step] { bar->setValue(bar->maximum() * step / kScrollSteps); });
                    if (one.longest > scroll.longest) {
                        scroll.longest = one.longest;
                        scroll.longestCpu = one.longestCpu;
                    }
                    scroll.idle = std::max(scroll.idle, one.idle);
                    scroll.busiestCpu = std::max(scroll.busiestCpu, one.busiestCpu);
                }
                lastShown = f.scrollBar()->value() == f.scrollBar()->maximum();
                // The jump to the top again, as the scroll bar's handle does.
                const Round jump = measure(f, [&f] { f.scrollBar()->setValue(0); });
                if (jump.longest > scroll.longest) {
                    scroll.longest = jump.longest;
                    scroll.longestCpu = jump.longestCpu;
                }
                scroll.idle = std::max(scroll.idle, jump.idle);
                scroll.busiestCpu = std::max(scroll.busiestCpu, jump.busiestCpu);
                scrolls.push_back(scroll);
            }
            std::printf(
                "\ncategory of %d products: at most %d cards built after opening; scrolled to the end: %s\n",
                products, cards, lastShown ? "yes" : "no");
            report("menu page opens a category of " + std::to_string(products) + " products", opens);
            report("menu page scrolled through " + std::to_string(products) + " products", scrolls);
        }
    }
    DB::close();
    return 0;
}
