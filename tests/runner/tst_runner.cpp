/*
 * Runs the built program as a separate process and checks the macOS packaging files in the source
 * tree. The paths to both come from environment variables, which initTestCase requires before the
 * other tests run. The start tests give runProgram a temporary home and judge the Run it returns
 * by how the process ended and what it printed. The packaging tests pass a path from sourceFile to
 * readPlist and compare the entries found. On Linux the loader's trace and the sound module beside
 * the program are checked too.
 */
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

struct PlistEntries
{
    QMap<QString, QString> values; // key -> "true", "false" or the text
    // Keys as they stand in the file, repeats included, whereas the map keeps one value per key.
    QStringList order;
    QString error;
};

// The top-level entries of a property list file.
PlistEntries readPlist(const QString &path)
{
    PlistEntries found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        found.error = u"cannot read "_s + path;
        return found;
    }
    QXmlStreamReader xml(&file);
    // Counts the open elements. readElementText consumes the end tag as well, so the branches that
    // call it lower the depth by hand: a key raises it from 2 to 3 and must leave it at 2, or the
    // value after it would count as depth 4 and be skipped.
    int depth = 0;
    QString key;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        ++depth;
        // plist (1) > dict (2) > entries (3)
        if (depth != 3)
            continue;
        const QString name = xml.name().toString();
        if (name == u"key") {
            key = xml.readElementText();
            --depth;
            found.order.append(key);
        } else if (name == u"true" || name == u"false") {
            // The end tag is still to come here, and the loop lowers the depth when it meets it.
            found.values.insert(key, name);
        } else if (name == u"string") {
            found.values.insert(key, xml.readElementText());
            --depth;
        } else {
            // Other types leave only their element name, such as "array"; what they contain lies
            // deeper than 3 and is skipped.
            found.values.insert(key, name);
        }
    }
    if (xml.hasError())
        found.error = path + u": "_s + xml.errorString();
    return found;
}

QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u'/' + relative;
}

// The defaults describe a failure, so a program that never started cannot pass for one that ended
// with 0.
struct Run
{
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray output;
};

Run runProgram(const QTemporaryDir &home, const QProcessEnvironment &environment)
{
    Run run;
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(qEnvironmentVariable("QUELBY_RUNNER"), {});
    if (!program.waitForStarted(30000)) {
        run.output = program.errorString().toUtf8();
        return run;
    }
    run.ended = program.waitForFinished(120000);
    // Standard error is joined on because the loader's LD_DEBUG trace is written there.
    run.output = program.readAllStandardOutput() + program.readAllStandardError();
    if (!run.ended)
        program.kill();
    run.status = program.exitStatus();
    run.code = program.exitCode();
    return run;
}

} // namespace

class TestRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With an empty variable sourceFile would give a path from the file system's root, such as
        // "/runner/packaging/macos/Info.plist".
        QVERIFY2(!qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR").isEmpty(), "run through ctest");
        QVERIFY2(!qEnvironmentVariable("QUELBY_RUNNER").isEmpty(), "run through ctest");
    }

    // The program on its own, without a display, in a home of its own: it
    // opens its database in its documents directory, shows its first screen,
    // and ends with 0 once its window is closed.
    void startsAndQuitsWhenItsWindowCloses()
    {
        // Must outlive the run: the directory is deleted with this object, and the database is
        // looked for in it afterwards.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const Run run = runProgram(home, quelby::test::programEnvironment(home));
        const QByteArray &output = run.output;
        // Asked first, since exit status and code mean nothing for a program that had not ended.
        QVERIFY2(run.ended, output.constData());
        QCOMPARE(run.status, QProcess::NormalExit);
        QVERIFY2(run.code == 0, output.constData());
        // It closed after its first frame, and told when (what the start-up
        // benchmark times).
        QVERIFY2(quelby::test::firstScreenPaintedAt(output).has_value(), output.constData());

        const QString documents = home.filePath(u"data/Quelby/QuelbyPOS"_s);
        QVERIFY2(QFile::exists(QDir(documents).filePath(u"quelby.db"_s)), output.constData());
#ifdef QUELBY_DEV_BUILD
        // A development build's console logger tells of the start.
        QVERIFY2(output.contains("Starting app"), output.constData());
#endif
    }

#ifdef Q_OS_LINUX
    // The sound player is a module loaded on the first sound: a start that
    // plays nothing loads neither Qt Multimedia nor the audio libraries.
    void startsWithoutTheSoundLibraries()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = quelby::test::programEnvironment(home);
        // The loader names every library it loads.
        environment.insert(u"LD_DEBUG"_s, u"files"_s);
        const Run run = runProgram(home, environment);
        QVERIFY2(run.ended && run.code == 0, run.output.constData());
        // Proves that the trace was captured; without it, empty output would pass the next check.
        QVERIFY2(run.output.contains("libQt6Widgets"), "the loader's list is missing");
        QVERIFY2(!run.output.contains("libQt6Multimedia"), "Qt Multimedia is loaded at the start");
    }

    void theSoundModuleBesideTheProgramHasItsEntry()
    {
        // Has no prefix or suffix, as QLibrary tries the platform's own, such as "lib" and ".so".
        const QString module
            = QFileInfo(qEnvironmentVariable("QUELBY_RUNNER")).absolutePath() + u"/QuelbyPOS_sound"_s;
        QLibrary library(module);
        // Resolving loads the module first, so this fails both for a module that cannot be loaded
        // and for a missing entry.
        QVERIFY2(library.resolve("quelbyCreateSoundPlayer"), qPrintable(library.errorString()));
    }
#endif

    void entitlementsAreExactlyTheFive()
    {
        const PlistEntries entitlements
            = readPlist(sourceFile(u"runner/packaging/macos/QuelbyPOS.entitlements"_s));
        QVERIFY2(entitlements.error.isEmpty(), qPrintable(entitlements.error));
        QStringList keys = entitlements.order;
        // The order in the file does not matter, but an extra, missing or repeated key makes the
        // lists differ.
        keys.sort();
        const QStringList expected {u"com.apple.security.app-sandbox"_s,
            u"com.apple.security.device.bluetooth"_s, u"com.apple.security.device.usb"_s,
            u"com.apple.security.network.client"_s, u"com.apple.security.print"_s};
        QCOMPARE(keys, expected);
        // A key may be present and still be set to false, so the names alone are not enough.
        for (const QString &key : expected)
            QCOMPARE(entitlements.values.value(key), u"true"_s);
    }

    void bundlePropertiesNameTheProgram()
    {
        const PlistEntries info = readPlist(sourceFile(u"runner/packaging/macos/Info.plist"_s));
        QVERIFY2(info.error.isEmpty(), qPrintable(info.error));
        // The source file is read before the build fills it in, so the placeholder itself is
        // expected.
        QCOMPARE(info.values.value(u"CFBundleExecutable"_s), u"${MACOSX_BUNDLE_EXECUTABLE_NAME}"_s);
        QCOMPARE(info.values.value(u"CFBundlePackageType"_s), u"APPL"_s);
        QCOMPARE(info.values.value(u"LSMinimumSystemVersion"_s), u"10.14"_s);
        QCOMPARE(info.values.value(u"NSPrincipalClass"_s), u"NSApplication"_s);
        // Finds repeated keys: one given twice counts two in the order but one in the map.
        QCOMPARE(info.order.size(), info.values.size());
    }
};

QTEST_GUILESS_MAIN(TestRunner)
#include "tst_runner.moc"
