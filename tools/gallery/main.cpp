// Renders every sheet of the gallery at 1280x800 and 600x900 into PNG files:
//   quelby-gallery [output directory]   (default: ./gallery)
#include "gallery.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace quelby;

namespace {

void settle()
{
    // Let layouts, pending resizes and zero-delay timers run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool render(const gallery::Sheet &sheet, QSize size, const QDir &out)
{
    Navigator navigator;
    navigator.setTransitionDuration(0);
    navigator.resize(size);
    navigator.show();
    gallery::setWindowWidth(size.width());
    navigator.pushPage(sheet.page());
    settle();
    if (sheet.over) {
        sheet.over(&navigator);
        settle();
    }
    const QString file
        = out.filePath(QStringLiteral("%1_%2x%3.png").arg(sheet.name).arg(size.width()).arg(size.height()));
    const bool saved = navigator.grab().save(file);
    QTextStream(stdout) << (saved ? "wrote " : "FAILED ") << file << Qt::endl;
    return saved; // the navigator takes what the sheet opened with it
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    QList<gallery::Sheet> sheets;
    sheets << gallery::buttonSheets() << gallery::itemSheets() << gallery::formSheets()
           << gallery::dialogSheets() << gallery::shellSheets() << gallery::barSheets()
           << gallery::loginSheets() << gallery::pinSheets() << gallery::shiftSheets()
           << gallery::settingsSheets();
    bool ok = true;
    for (const auto &sheet : std::as_const(sheets)) {
        for (const QSize size : {QSize(1280, 800), QSize(600, 900)})
            ok = render(sheet, size, out) && ok;
    }
    return ok ? 0 : 1;
}
