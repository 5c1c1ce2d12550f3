// The two forms of the outside-channel actions, shown in the form dialog: the
// choice among the offers of one action type, and the reason and comment of
// a cancellation.
#include "navigator_fixture.h"
#include "screens/order/order_action_forms.h"
#include "test_env.h"
#include "widget/dialog_guard.h"
#include "widget/form_dialog_route.h"
#include "widget/form_input.h"
#include "widget/small_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

OrderAction offer(const QString &type, const QString &text, const QString &transport = {})
{
    OrderAction action;
    action.token = type + u'-' + text;
    action.actionType = type;
    action.callToAction = text;
    action.transportType = transport;
    action.color = u"#1e88e5"_s;
    return action;
}

// Returns the content of the form dialog on show as a Form, or null when the route is no form
// dialog or holds another kind of form. A result that is not null therefore proves both that a
// dialog is up and which of the two forms it shows.
template <class Form> Form *shownForm()
{
    auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
    return route ? qobject_cast<Form *>(route->content()) : nullptr;
}

// Replaces the whole text with key events, as a user would. An empty text needs the Delete key,
// because keyClicks() with an empty string sends nothing and would leave the selected text in
// place. The QVERIFY returns from this helper alone: the test is marked as failed, but its caller
// runs on.
void typeComment(CancelOrderForm *form, const QString &text)
{
    auto *field = form->commentInput()->findChild<QPlainTextEdit *>();
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

} // namespace

class TestActionForms : public QObject
{
    Q_OBJECT
    test::TestEnv _env;
    std::unique_ptr<test::NavigatorFixture> _window;

private slots:
    void init() { _window = std::make_unique<test::NavigatorFixture>(QSize(1280, 800)); }

    void cleanup()
    {
        // The guard is reached through a static call and outlives the window, so the dialog is
        // dismissed while the page it was shown on still exists.
        DialogGuard::form().dismiss();
        _window.reset();
        test::settle();
    }

    void actionFormOffersOnlyItsTypeAsPlainText()
    {
        QList<OrderAction> picked;
        // The middle offer has another type, so the form must show two rows, and row 1 stands for
        // offers.at(2), not offers.at(1). The first text holds markup to prove that the label
        // shows it as plain characters. The third has no transport type, which leaves its row
        // without a subtitle.
        const QList<OrderAction> offers {offer(u"ACCEPT"_s, u"<b>In 20 min</b>"_s, u"BIKE"_s),
            offer(u"CANCEL"_s, u"Cancel it"_s), offer(u"ACCEPT"_s, u"In 40 min"_s)};
        ActionForm::show(_window->page(), u"ACCEPT"_s, offers,
            [&picked](const OrderAction &action) { picked.append(action); });
        auto *form = shownForm<ActionForm>();
        QVERIFY(form);
        auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        QCOMPARE(route->title(), u"Select from available options"_s);
        QCOMPARE(route->contentBoxSize().height(), 400);

        const auto rows = form->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->titleLabel()->text(), u"<b>In 20 min</b>"_s);
        QCOMPARE(rows.at(0)->titleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(rows.at(0)->subtitleLabel());
        QCOMPARE(rows.at(0)->subtitleLabel()->text(), u"BIKE"_s);
        QCOMPARE(rows.at(0)->subtitleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(!rows.at(1)->subtitleLabel());

        // Nothing chosen: "Confirm" does nothing and the dialog stays.
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        QVERIFY(picked.isEmpty());
        QVERIFY(DialogGuard::form().isSet());

        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        QVERIFY(rows.at(1)->isChecked());
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0), offers.at(2));
        QVERIFY(!DialogGuard::form().isSet());
    }

    // Two cancellation offers: the chosen one still asks for its reason,
    // which needs the choice dialog gone before the reason form opens.
    void aChosenCancellationOpensTheReasonForm()
    {
        const QList<OrderAction> offers {
            offer(u"CANCEL"_s, u"Cancel, no stock"_s), offer(u"CANCEL"_s, u"Cancel, closed"_s)};
        QWidget *page = _window->page();
        ActionForm::show(page, u"CANCEL"_s, offers, [page](const OrderAction &) {
            CancelOrderForm::show(page, [](OrderCloseReason, const QString &) {});
        });
        auto *form = shownForm<ActionForm>();
        QVERIFY(form);
        QTest::mouseClick(form->rows().at(0), Qt::LeftButton);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        // The lookup casts whatever form is on show now, so it passes only if the reason form has
        // taken the place of the choice under the same guard.
        QVERIFY(shownForm<CancelOrderForm>());
        auto *route = qobject_cast<FormDialogRoute *>(DialogGuard::form().route());
        QCOMPARE(route->title(), u"Cancel reason"_s);
    }

    void cancelFormNeedsAComment_data()
    {
        QTest::addColumn<int>("row"); // -1: none picked
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("code");
        // The code is the numeric OrderCloseReason expected for the row. It does not follow the
        // row number: rows 0, 1 and 2 give 1, 2 and 3, while row 3 gives 0, the same as no choice
        // at all. Where sent is false the code is not looked at.
        QTest::newRow("guest left, empty") << 0 << QString() << false << 0;
        QTest::newRow("guest left, blank") << 0 << u"   "_s << false << 0;
        QTest::newRow("guest left") << 0 << u"left early"_s << true << 1;
        QTest::newRow("on the house") << 1 << u"regular"_s << true << 2;
        QTest::newRow("waiter's mistake") << 2 << u"wrong table"_s << true << 3;
        // The outer blanks stay in the expected text: a comment of blanks alone is refused, but an
        // accepted one is handed over untrimmed.
        QTest::newRow("other") << 3 << u" no stock "_s << true << 0;
        QTest::newRow("nothing picked") << -1 << u"x"_s << true << 0;
    }

    void cancelFormNeedsAComment()
    {
        QFETCH(int, row);
        QFETCH(QString, comment);
        QFETCH(bool, sent);
        QFETCH(int, code);
        // Stays empty unless the form calls back, so a refused confirmation can be told from one
        // that sent code 0.
        std::optional<std::pair<OrderCloseReason, QString>> confirmed;
        CancelOrderForm::show(_window->page(),
            [&confirmed](OrderCloseReason reason, const QString &text) { confirmed.emplace(reason, text); });
        auto *form = shownForm<CancelOrderForm>();
        QVERIFY(form);
        const auto rows = form->rows();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0)->title(), u"Guest left"_s);
        QCOMPARE(rows.at(3)->title(), u"Other"_s);
        if (row >= 0)
            QTest::mouseClick(rows.at(row), Qt::LeftButton);
        typeComment(form, comment);
        QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirmed.has_value(), sent);
        // The dialog closes exactly when the comment was accepted. Otherwise it stays open with
        // the error on the field, so the staff can go on typing.
        QCOMPARE(DialogGuard::form().isSet(), !sent);
        if (sent) {
            QCOMPARE(int(confirmed->first), code);
            QCOMPARE(confirmed->second, comment); // as typed
        } else {
            QCOMPARE(form->commentInput()->error(), u"Fill in the field"_s);
        }
    }
};

QTEST_MAIN(TestActionForms)
#include "tst_action_forms.moc"
