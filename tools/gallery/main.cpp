// Renders every sheet of the gallery at 1280x800 and 600x900 (and the sheets
// marked small at 800x600 too), in English, Spanish and Italian, into PNG
// files named <sheet>_<language>_<size>.png:
//   quelby-gallery [output directory] [sheet name ...]   (default: ./gallery, every sheet)
#include "gallery.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleHints>
#include <QTextStream>

#include <cstdio>

using namespace quelby;

namespace {

bool render(const gallery::Sheet &sheet, const QString &language, QSize size, const QDir &out)
{
    Navigator navigator;
    navigator.setTransitionDuration(0);
    navigator.resize(size);
    navigator.show();
    gallery::setWindowWidth(size.width());
    gallery::present(sheet, &navigator);
    const QStringList faults = gallery::faults(sheet, &navigator);
    const QString file = out.filePath(
        QStringLiteral("%1_%2_%3x%4.png").arg(sheet.name, language).arg(size.width()).arg(size.height()));
    const bool saved = navigator.grab().save(file);
    QTextStream(stdout) << (saved ? "wrote " : "FAILED ") << file << Qt::endl;
    for (const QString &fault : faults)
        QTextStream(stdout) << "FAULT " << file << ": " << fault << Qt::endl;
    return saved && faults.isEmpty(); // the navigator takes what the sheet opened with it
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the program would keep in the user's folders goes to the
    // run's temporary folder instead, and goes with it.
    const QDir run(gallery::runFolder());
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = run.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    }
    QApplication app(argc, argv);
    // A text field's caret shows steadily instead of blinking, so that it is
    // in every picture of a focused field, not in some.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    Theme::apply(app);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery"));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    bool ok = true;
    for (const QString &language : gallery::languages()) {
        gallery::setLanguage(language);
        for (const auto &sheet : gallery::allSheets()) {
            if (!only.isEmpty() && !only.contains(sheet.name))
                continue;
            for (const QSize size : gallery::sizesOf(sheet))
                ok = render(sheet, language, size, out) && ok;
        }
    }
    gallery::dropSheet();
    return ok ? 0 : 1;
}
