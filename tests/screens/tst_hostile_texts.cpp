// A text from the server, a scan or a person is shown as the letters it is,
// on every screen that shows a customer, an order's outside channel, a table,
// a staff name, a comment or a server's message: never as HTML (a name that
// was an <img> tag once read /dev/zero until the program died, or drew a row
// 20,000 pixels tall), in a size that fits the window and in a moment. The
// forms cut typed names at the length they keep.
#include "db/db.h"
#include "gallery.h"
#include "test_env.h"
#include "widget/form_input.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWindowHeight = 900;

// Whether the label draws its text as HTML.
bool drawsHtml(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The least width a layout gives the widget.
int minimumWidth(const QWidget *w)
{
    if (w->minimumWidth() > 0 || w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return w->minimumWidth();
    return w->minimumSizeHint().width();
}

QString describe(const QWidget *w)
{
    QStringList path;
    for (const QObject *o = w; o; o = o->parent())
        path.prepend(QString::fromLatin1(o->metaObject()->className())
            + (o->objectName().isEmpty() ? QString() : u'#' + o->objectName()));
    return path.join(u'/');
}

// What the window shows wrong of the text: markup drawn as HTML (in a label
// or a tool tip), a label or a page larger than the window.
QStringList faultsOf(const QString &text, int width)
{
    QStringList faults;
    const bool markup = text.contains(u'<');
    for (QWidget *w : QApplication::allWidgets()) {
        if (markup && !w->toolTip().isEmpty() && Qt::mightBeRichText(w->toolTip())
            && w->toolTip().contains(text.left(12)))
            faults << u"tool tip as HTML: "_s + describe(w);
        const auto *label = qobject_cast<const QLabel *>(w);
        if (!label)
            continue;
        if (markup && drawsHtml(label) && label->text().contains(text.left(12)))
            faults << u"drawn as HTML: "_s + describe(w);
        if (!label->isVisible())
            continue;
        // A wrapping label is as tall as its text at the width it is given.
        const QSize hint = label->wordWrap() ? label->size() : label->sizeHint();
        if (hint.height() > kWindowHeight || minimumWidth(label) > width)
            faults << u"%1 x %2 px: %3"_s.arg(hint.width()).arg(hint.height()).arg(describe(w));
    }
    return faults;
}

// Whether a shown label or button holds the text as it is (its start: a
// long text is cut to the room).
bool showsLiterally(const QString &text)
{
    const QString start = text.left(10);
    for (const QWidget *w : QApplication::allWidgets()) {
        if (!w->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w); label && label->text().contains(start))
            return true;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w);
            button && button->text().contains(start))
            return true;
    }
    return false;
}

} // namespace

class TestHostileTexts : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

    static void hostile_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("img of /dev/zero") << u"<img src=/dev/zero>"_s;
        QTest::newRow("img 20000 px") << u"<img src=x width=20000 height=20000>"_s;
        QTest::newRow("img of a local file") << u"<img src=/etc/hostname>"_s;
        QTest::newRow("bold tag") << u"<b>x</b>"_s;
        QTest::newRow("10000 characters") << u"\u00D1and\u00FA"_s.repeated(2000);
        QTest::newRow("10000 characters in words") << u"\u00D1and\u00FA "_s.repeated(1666);
        QTest::newRow("right to left")
            << u"\u202Eelbat \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"_s;
        QTest::newRow("zero width") << u"Wen\u200Bdy\u200D\u200C\uFEFF\u2060"_s;
    }

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void cleanup() { gallery::dropSheet(); }

    // Every screen that shows an outside text shows each hostile text as
    // letters, in a window-sized row, drawn in well under a second.
    void everyScreenShowsTheLiteralText_data() { hostile_data(); }
    void everyScreenShowsTheLiteralText()
    {
        QFETCH(QString, text);
        for (const int width : {1280, 600}) {
            for (const gallery::Sheet &sheet : gallery::hostileTextSheets(text)) {
                Navigator navigator;
                navigator.setTransitionDuration(0);
                navigator.resize(width, kWindowHeight);
                navigator.show();
                QVERIFY(QTest::qWaitForWindowExposed(&navigator));
                gallery::setWindowWidth(width);
                gallery::present(sheet, &navigator);
                const QString where = u"%1 at %2 px"_s.arg(sheet.name).arg(width);
                QVERIFY2(gallery::faults(sheet, &navigator).isEmpty(), qPrintable(where));
                QElapsedTimer drawing;
                drawing.start();
                const QImage picture = navigator.grab().toImage();
                QVERIFY2(drawing.elapsed() < 1000, qPrintable(where));
                QCOMPARE(picture.size(), navigator.size() * picture.devicePixelRatio());
                const QStringList faults = faultsOf(text, width);
                QVERIFY2(faults.isEmpty(), qPrintable(where + u": "_s + faults.join(u"; "_s)));
                QVERIFY2(showsLiterally(text), qPrintable(where));
                QVERIFY2(navigator.minimumSizeHint().width() <= width, qPrintable(where));
            }
        }
    }

    // Tool tips of outside texts show them as letters too.
    void aToolTipShowsTheLiteralText_data() { hostile_data(); }
    void aToolTipShowsTheLiteralText()
    {
        QFETCH(QString, text);
        QLabel label;
        Theme::setPlainToolTip(&label, text);
        QTextDocument shown;
        shown.setHtml(label.toolTip());
        // What the tip reads is the text (cut when it would not fit a tip).
        QVERIFY(text.startsWith(shown.toPlainText().chopped(text.size() > 500 ? 1 : 0)));
        QVERIFY(shown.toPlainText().size() <= 501);
    }

    // Labels made past the theme's helper would draw a text that looks like
    // markup as HTML again: no source makes one, and every class that is a
    // label sets plain text itself.
    void everyLabelIsMadePlain()
    {
        const QString root = qEnvironmentVariable("QUELBY_TEST_SOURCE_DIR") + u"/src"_s;
        QDirIterator it(root, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        int read = 0;
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            ++read;
            const QString name = it.fileInfo().fileName();
            if (name != u"theme.cpp"_s)
                QVERIFY2(!source.contains(u"new QLabel"_s), qPrintable(it.filePath()));
            if (source.contains(u": QLabel("_s))
                QVERIFY2(source.contains(u"setTextFormat("_s), qPrintable(it.filePath()));
        }
        QVERIFY(read > 100);
    }

    // A typed or pasted text is cut at the length the field keeps.
    void aFieldCutsALongText()
    {
        const QString pasted = u"N"_s.repeated(10'000);
        for (const int maxLines : {1, 3}) {
            QString changed;
            FormInput field(
                {.maxLines = maxLines, .onChanged = [&changed](const QString &t) { changed = t; }});
            field.show();
            if (auto *line = field.findChild<QLineEdit *>()) {
                line->setFocus();
                line->insert(pasted);
            } else {
                auto *edit = field.findChild<QPlainTextEdit *>();
                QVERIFY(edit);
                edit->insertPlainText(pasted);
            }
            QCOMPARE(field.text().size(), FormInput::kMaxLength);
            QCOMPARE(changed.size(), FormInput::kMaxLength);
        }
    }

    // The customer form and its address blocks keep a name, a company and
    // an address line of 200 characters at most.
    void theCustomerFormCutsLongNames()
    {
        Navigator navigator;
        navigator.setTransitionDuration(0);
        navigator.resize(1280, kWindowHeight);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        gallery::setWindowWidth(1280);
        const auto sheets = gallery::allSheets();
        const auto form = std::find_if(sheets.cbegin(), sheets.cend(),
            [](const gallery::Sheet &s) { return s.name == u"customers_form_new"_s; });
        QVERIFY(form != sheets.cend());
        gallery::present(*form, &navigator);
        const auto fields = navigator.findChildren<QLineEdit *>();
        QVERIFY(fields.size() >= 8);
        for (QLineEdit *field : fields) {
            if (!field->isVisible() || field->isReadOnly())
                continue;
            field->setFocus();
            field->selectAll();
            field->insert(u"N"_s.repeated(10'000));
            QVERIFY2(field->text().size() <= 200, qPrintable(describe(field)));
        }
    }
};

QTEST_MAIN(TestHostileTexts)
#include "tst_hostile_texts.moc"
