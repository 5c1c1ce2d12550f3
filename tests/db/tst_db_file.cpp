// The database file: a new file's layout checked with the sqlite3 tool, the
// upgrade of files written by older versions, the look-up indexes every
// opening makes sure of, opening failures (broken files found at opening),
// and the re-initialisation that keeps the device's own rows and always ends
// in a working database.
#include "db/db.h"
#include "run_task.h"
#include "test_db_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// The layout of a current file: per table, "name TYPE default" per column
// ("name TYPE pk" for the key), in creation order.
struct ExpectedTable
{
    const char *name;
    const char *columns;
};

// This table serves twice: as the layout the tests compare with, and as the source from which
// fixtureSql() writes older files. The order of the entries counts, because
// newFileHasTheCurrentLayout() compares it with the file's creation order. A column added here
// without its row in kStepAdds would also turn up in the older fixtures, and the upgrade would
// then meet a column that is already there.
const ExpectedTable kExpected[] = {
    {"pos_restaurant",
        "id TEXT pk|company_id TEXT ''|uniq_name TEXT ''|name TEXT ''|description TEXT ''|"
        "website TEXT ''|currency TEXT ''|file_pdf TEXT ''|file_logo TEXT ''|tips TEXT '[]'|"
        "tips_required INTEGER 0|pos_type INTEGER 0|integration INTEGER 0|"
        "enable_card_payment INTEGER 0|timezone TEXT ''|enable_cash_payment INTEGER 0|"
        "restaurant_opening_hours TEXT '{}'|language TEXT ''|language_app TEXT ''|"
        "service_charge REAL 0|acc_restaurant_bank_id INTEGER 0|"
        "acc_restaurant_cash_id INTEGER 0|acc_restaurant_safe_id INTEGER 0|tax_id TEXT ''|"
        "enable_tbai INTEGER 0|order_series TEXT ''|invoice_number INTEGER 0|"
        "experimental TEXT ''|dojo_enabled INTEGER 0|enable_external_delivery INTEGER 0|"
        "external_delivery_pos INTEGER 0|enable_external_courier INTEGER 0|country TEXT ''|"
        "address TEXT ''|wait_lock_time INTEGER 0|multicomponent_round_up INTEGER 0"},
    {"pos_area", "id TEXT pk|restaurant_id TEXT pk|code TEXT ''|num INTEGER 0|name TEXT ''"},
    {"pos_client_group",
        "id INTEGER pk|restaurant_id TEXT pk|name TEXT ''|description TEXT ''|"
        "discount_type INTEGER 0|discount REAL 0"},
    {"pos_menu",
        "id TEXT pk|restaurant_id TEXT pk|parent_id TEXT ''|plu TEXT ''|num INTEGER 0|"
        "name TEXT ''|description TEXT ''|name_es TEXT ''|description_es TEXT ''|"
        "name_fr TEXT ''|description_fr TEXT ''|name_eu TEXT ''|description_eu TEXT ''|"
        "name_it TEXT ''|description_it TEXT ''|name_pt TEXT ''|description_pt TEXT ''|"
        "product_type INTEGER 0|price REAL 0|disabled INTEGER 0|delivery INTEGER 0|"
        "allergens TEXT '[]'|exclude_loyalty INTEGER 0|with_option INTEGER 0|"
        "option_name TEXT ''|option_name_es TEXT ''|option_name_fr TEXT ''|"
        "option_name_eu TEXT ''|option_name_it TEXT ''|option_name_pt TEXT ''|"
        "is_option INTEGER 0|color TEXT ''|file_pdf TEXT ''|is_pdf INTEGER 0|"
        "additions_limit INTEGER 0|is_product INTEGER 0|tax_id TEXT ''|tax_data TEXT '[]'|"
        "station_id INTEGER 0|filter_id INTEGER 0|dictionary_category_id INTEGER 0|"
        "multicomponent INTEGER 0|is_weight INTEGER 0|is_custom_price INTEGER 0"},
    {"pos_menu_filter",
        "id INTEGER pk|restaurant_id TEXT pk|name TEXT ''|name_es TEXT ''|name_fr TEXT ''|"
        "name_eu TEXT ''|name_it TEXT ''|name_pt TEXT ''|num INTEGER 0"},
    {"pos_dictionary_category",
        "id INTEGER pk|restaurant_id TEXT pk|company_id TEXT ''|dtype INTEGER 0|name TEXT ''|name_es TEXT ''|"
        "name_fr TEXT ''|name_eu TEXT ''|name_it TEXT ''|name_pt TEXT ''|"
        "additions_limit INTEGER 0|additions_limit_min INTEGER 0"},
    {"pos_order_type",
        "id INTEGER pk|restaurant_id TEXT pk|order_type INTEGER 0|name TEXT ''|"
        "display_pos INTEGER 0|no_delete INTEGER 0"},
    {"pos_station", "id INTEGER pk|restaurant_id TEXT pk|name TEXT ''|print INTEGER 0|barmod INTEGER 0"},
    {"pos_payment_type",
        "id INTEGER pk|restaurant_id TEXT pk|payment_method INTEGER 0|name TEXT ''|fee REAL 0|"
        "display_pos INTEGER 0|no_delete INTEGER 0"},
    {"pos_table",
        "id TEXT pk|restaurant_id TEXT pk|num INTEGER 0|name TEXT ''|code TEXT ''|"
        "area_id TEXT ''|x INTEGER 0|y INTEGER 0|width INTEGER 0|height INTEGER 0|"
        "enable_bar_mode INTEGER 0"},
    {"pos_user",
        "id TEXT pk|company_id TEXT ''|restaurant_ids TEXT ''|role_id INTEGER 0|"
        "status INTEGER 0|name TEXT ''|email TEXT ''|email_confirmed INTEGER 0|phone TEXT ''|"
        "pin TEXT ''|language TEXT ''|block_user INTEGER 0|courier_type INTEGER 0|"
        "commentary TEXT ''|notification_config TEXT '[]'|stations TEXT '{}'|"
        "sync_date INTEGER 0"},
    {"pos_session",
        "id TEXT pk|email TEXT ''|name TEXT ''|role_id INTEGER 0|token TEXT ''|"
        "expires INTEGER 0|status INTEGER 0|language TEXT ''|created TEXT ''|sid TEXT ''|"
        "pin TEXT ''|restaurant_id TEXT ''|device_id TEXT ''"},
    {"pos_order",
        "id TEXT pk|restaurant_id TEXT ''|table_id TEXT ''|user_id TEXT ''|client_id TEXT ''|"
        "client_address_id INTEGER 0|client_address_sid TEXT ''|courier_id TEXT ''|"
        "code TEXT ''|order_type INTEGER 0|status INTEGER 0|status_kitchen INTEGER 0|"
        "close_reason INTEGER 0|split_type INTEGER 0|split_person INTEGER 0|comment TEXT ''|"
        "payment_method INTEGER 0|guest_count INTEGER 0|shift_id INTEGER 0|shift_lid TEXT ''|"
        "ready_to_pay INTEGER 0|ready_to_pay_date TEXT ''|paid_bonus REAL 0|"
        "delivery_rate TEXT ''|delivery_price REAL 0|delivery_base_price REAL 0|"
        "delivery_exclusive_tax REAL 0|delivery_date TEXT ''|courier_date TEXT ''|"
        "promo_id TEXT ''|promo_bonus REAL 0|tbai_id TEXT ''|tbai_qr_url TEXT ''|"
        "created TEXT ''|updated TEXT ''|printed TEXT ''|extended_tba INTEGER 0|"
        "extended_invoice TEXT ''|receipt_email INTEGER 0|invoice_number TEXT ''|"
        "order_number INTEGER 0|external_system TEXT ''|courier_type INTEGER 0|"
        "sync_date INTEGER 0"},
    {"pos_order_item",
        "id INTEGER 0|restaurant_id TEXT ''|local_id TEXT ''|order_id TEXT ''|"
        "item_parent_id INTEGER 0|local_parent_id TEXT ''|price REAL 0|name TEXT ''|"
        "quantity INTEGER 0|split INTEGER 0|parts TEXT '[]'|inclusive_tax REAL 0|"
        "exclusive_tax REAL 0|tax_data TEXT '[]'|status INTEGER 0|status_kitchen INTEGER 0|"
        "kitchen_start_date TEXT ''|kitchen_end_date TEXT ''|kitchen_feed INTEGER 0|"
        "printed INTEGER 0|sent_to_print INTEGER 0|markup REAL 0|discount REAL 0|"
        "discount_promo REAL 0|menu_id TEXT ''|menu_sub_id TEXT ''|promo_id INTEGER 0|"
        "promo_bonus REAL 0|promo_related TEXT '[]'|comment TEXT ''|grouping INTEGER 0|"
        "component_id TEXT ''|weight INTEGER 0|created TEXT ''"},
    {"pos_order_split",
        "id INTEGER 0|restaurant_id TEXT ''|local_id TEXT ''|order_id TEXT ''|"
        "person INTEGER 0|item_id INTEGER 0|local_item_id TEXT ''|item_index INTEGER 0|"
        "created TEXT ''|is_deleted INTEGER 0"},
    {"pos_cash_shift",
        "id INTEGER 0|num INTEGER 0|restaurant_id TEXT ''|user_id TEXT ''|start_date TEXT ''|"
        "end_date TEXT ''|is_open INTEGER 0|lid TEXT ''|start_of_shift REAL 0|"
        "end_of_shift REAL 0|start_comm TEXT ''|end_comm TEXT ''|sync_date INTEGER 0"},
    {"pos_client",
        "id TEXT pk|restaurant_id TEXT pk|restaurant_client_group_id INTEGER 0|"
        "first_name TEXT ''|last_name TEXT ''|gender INTEGER 0|dob TEXT ''|email TEXT ''|"
        "phone TEXT ''|bonus REAL 0|bonus_account REAL 0|comment TEXT ''|order_id TEXT ''|"
        "tax_id TEXT ''|fiscal_name TEXT ''|fiscal_doc_type TEXT ''|fiscal_doc_number TEXT ''|"
        "fiscal_address TEXT ''|fiscal_zip TEXT ''|fiscal_regime TEXT ''|number TEXT ''|"
        "sync_date INTEGER 0"},
    {"pos_client_address",
        "id INTEGER 0|sync_id TEXT ''|restaurant_id TEXT ''|client_id TEXT ''|"
        "delivery_rate TEXT ''|address1 TEXT ''|address2 TEXT ''|zip TEXT ''|country TEXT ''|"
        "state TEXT ''|city TEXT ''|comment TEXT ''|latitude REAL 0|longitude REAL 0|"
        "created TEXT ''|is_deleted INTEGER 0|sync_date INTEGER 0"},
    {"pos_sync",
        "id INTEGER pk|sync_type INTEGER 0|restaurant_id TEXT ''|user_id TEXT ''|"
        "sync_date INTEGER 0"},
    {"pos_invoice",
        "id TEXT pk|restaurant_id TEXT ''|table_id TEXT ''|order_id TEXT ''|user_id TEXT ''|"
        "person INTEGER 0|code TEXT ''|tips REAL 0|payment_method INTEGER 0|tx_id TEXT ''|"
        "payment_tx_id TEXT ''|amount REAL 0|change REAL 0|inclusive_tax REAL 0|"
        "exclusive_tax REAL 0|status INTEGER 0|paid_date TEXT ''|created TEXT ''|"
        "updated TEXT ''|dojo_pay_id TEXT ''|payment_name TEXT ''|sync_date INTEGER 0"},
    {"pos_invoice_item",
        "id INTEGER 0|invoice_id TEXT ''|order_item_id INTEGER 0|local_id TEXT ''|"
        "order_item_index INTEGER 0|plu TEXT ''|name TEXT ''|code TEXT ''|quantity INTEGER 0|"
        "split INTEGER 0|price REAL 0|inclusive_tax REAL 0|exclusive_tax REAL 0|"
        "tax_data TEXT '[]'|discount_amount REAL 0|created TEXT ''"},
    {"pos_delivery_config",
        "id TEXT pk|restaurant_id TEXT pk|active INTEGER 0|active_pickup INTEGER 0|"
        "status_ready INTEGER 0|status_delivered INTEGER 0|print_receipt INTEGER 0|"
        "rates TEXT '[]'|tax_data TEXT ''|preparation_time INTEGER 0|city TEXT ''|"
        "created TEXT ''"},
    {"pos_promotion",
        "id INTEGER pk|restaurant_id TEXT pk|name TEXT ''|promotion_start_date TEXT ''|"
        "promotion_end_date TEXT ''|location_all INTEGER 0|add_cash_back INTEGER 0|"
        "one_per_order INTEGER 0|automatically_apply INTEGER 0|condition_type INTEGER 0|"
        "conditions TEXT '[]'|day_mon INTEGER 0|day_tue INTEGER 0|day_wed INTEGER 0|"
        "day_thu INTEGER 0|day_fri INTEGER 0|day_sat INTEGER 0|day_sun INTEGER 0|"
        "promotion_times TEXT '[]'|participants INTEGER 0|participants_group INTEGER 0|"
        "customer_receive INTEGER 0|fixed_discount REAL 0|discount_percentage INTEGER 0|"
        "reward_addition INTEGER 0|promotion_options TEXT '[]'|number_of_products INTEGER 0|"
        "rewards INTEGER 0|reward_value REAL 0|condition_take_out INTEGER 0|"
        "condition_delivery INTEGER 0|exclude_for_promo TEXT ''"},
    {"pos_loyalty_config",
        "id TEXT pk|restaurant_id TEXT pk|max_percent REAL 0|registration_bonus REAL 0|"
        "can_move_cash_back INTEGER 0|move_cash_back TEXT '[]'|can_move_discount INTEGER 0|"
        "move_discount TEXT '[]'"},
    {"pos_receipt_config",
        "id TEXT pk|restaurant_id TEXT pk|print_auto INTEGER 0|print_number INTEGER 0|"
        "print_comment INTEGER 0|print_client INTEGER 0|print_wifi INTEGER 0|"
        "wifi_login TEXT ''|wifi_password TEXT ''|company_name TEXT ''|"
        "print_address INTEGER 0|city TEXT ''|zip TEXT ''|address TEXT ''|phone TEXT ''|"
        "language TEXT ''|tips_amounts INTEGER 0|created TEXT ''"},
    {"pos_config",
        "id TEXT pk|restaurant_id TEXT pk|show_floor_plan INTEGER 0|"
        "show_guest_count INTEGER 0|quick_waiter_change INTEGER 0|round_whole INTEGER 0|"
        "forbid_precheck INTEGER 0|forbid_waiter_pay INTEGER 0|duplicate_receipt INTEGER 0|"
        "hide_clients_in_terminal INTEGER 0|uses_cash_shifts_closing INTEGER 0|"
        "pass_remove_product INTEGER 0|pass_add_discount INTEGER 0|"
        "pass_remove_promotion INTEGER 0|pass_make_report INTEGER 0|"
        "pass_split_order INTEGER 0|pass_close_order INTEGER 0|pass_add_client INTEGER 0|"
        "pass_print_receipt INTEGER 0|pass_change_waiter INTEGER 0|"
        "show_full_name_on_pos_products_cards INTEGER 0|table_redirect INTEGER 0|"
        "online_receipt INTEGER 0|kitchen_time INTEGER 0|menu_button_font_size INTEGER 18|"
        "menu_show_price INTEGER 1|enabled_grouping INTEGER 0|menu_name_two_rows INTEGER 0|"
        "use_option_categories INTEGER 0|kitchen_receipt_font_big INTEGER 0|"
        "delivery_warnings INTEGER 0|kitchen_warnings INTEGER 0|"
        "kitchen_receipt_all_stations INTEGER 0|printer_disconnect_delay INTEGER 100|"
        "payment_warnings INTEGER 0|created TEXT ''"},
    {"pos_printer_config",
        "id INTEGER pk|printer INTEGER 0|printer_type INTEGER 0|"
        "printer_bluetooth_name TEXT ''|printer_bluetooth_address TEXT ''|"
        "printer_bluetooth_type INTEGER 0|printer_bluetooth_out_type INTEGER 0|"
        "printer_wifi TEXT ''|printer_wifi_port INTEGER 0|is_kitchen INTEGER 0|"
        "stations TEXT '[]'|paper_size INTEGER 2|open_cash_box INTEGER 0|details TEXT ''"},
    {"pos_finance_account",
        "id INTEGER pk|restaurant_id TEXT pk|company_id TEXT ''|name TEXT ''|acc_type INTEGER 0|"
        "currency TEXT ''"},
    {"pos_finance_category",
        "id INTEGER pk|restaurant_id TEXT pk|name TEXT ''|parent_id INTEGER 0|"
        "allow_income INTEGER 0|allow_expense INTEGER 0|display_pos INTEGER 0|"
        "uniq_name TEXT ''"},
    {"pos_finance_transaction",
        "local_id TEXT ''|restaurant_id TEXT ''|user_id TEXT ''|tr_type INTEGER 0|"
        "shift_tr_type INTEGER 0|shift_id INTEGER 0|shift_lid TEXT ''|tr_date TEXT ''|"
        "account_from INTEGER 0|account_to INTEGER 0|sum_from REAL 0|sum_to REAL 0|"
        "finance_category_id INTEGER 0|comment TEXT ''|created TEXT ''|sync_date INTEGER 0"},
    {"pos_user_shift",
        "id INTEGER 0|lid TEXT ''|restaurant_id TEXT ''|user_id TEXT ''|start_date TEXT ''|"
        "end_date TEXT ''|sync_date INTEGER 0"},
    {"pos_reservation",
        "id INTEGER 0|local_id TEXT ''|group_id TEXT ''|restaurant_id TEXT ''|"
        "table_id TEXT ''|user_id TEXT ''|client_id TEXT ''|name TEXT ''|phone TEXT ''|"
        "email TEXT ''|comment TEXT ''|event_date TEXT ''|end_date TEXT ''|duration INTEGER 0|"
        "guest_count INTEGER 0|status INTEGER 0|notice TEXT ''|is_deleted INTEGER 0|"
        "sync_date INTEGER 0"},
    {"pos_duration", "id INTEGER pk|restaurant_id TEXT pk|value INTEGER 0"},
    {"pos_notification",
        "id INTEGER pk|restaurant_id TEXT pk|type INTEGER 0|is_deleted INTEGER 0|"
        "link_id TEXT ''|user_id TEXT ''|event_date TEXT ''"},
    {"pos_notification_read",
        "notification_id INTEGER 0|user_id TEXT ''|read_date TEXT ''|restaurant_id TEXT ''"},
    {"pos_params", "name TEXT pk|restaurant_id TEXT ''|type INTEGER 0|value TEXT ''"},
    {"pos_delivery_street_area",
        "id INTEGER pk|restaurant_id TEXT pk|area_id TEXT ''|area_name TEXT ''|street TEXT ''"},
};

// What each upgrade step added to an existing table ("table:col,col" groups).
struct StepAdds
{
    // The version a file has once the step has run. A fixture at exactly this version already has
    // the columns; one at any lower version lacks them.
    int step;
    const char *adds;
};

// Groups are parted by one space, the table from its columns by ':', the columns by ','. Step 81
// spans two literals, so the space ending the first is what keeps its groups apart. Step 85 has no
// row because it changes keys, which keyedWithRestaurantAt() describes. The restaurant columns of
// step 84 are listed because those two tables had no such column before it.
const StepAdds kStepAdds[] = {
    {46, "pos_restaurant:dojo_enabled pos_invoice:dojo_pay_id"},
    {47, "pos_order_item:sent_to_print"},
    {48, "pos_config:menu_button_font_size,menu_show_price"},
    {49, "pos_reservation:group_id"},
    {50, "pos_client:number"},
    {51, "pos_receipt_config:tips_amounts"},
    {52, "pos_client:fiscal_regime pos_order:extended_invoice"},
    {53, "pos_config:pass_print_receipt,forbid_waiter_pay"},
    {54, "pos_order:order_number"},
    {55, "pos_config:enabled_grouping pos_order_item:grouping"},
    {56, "pos_config:menu_name_two_rows"},
    {57, "pos_menu:dictionary_category_id pos_config:use_option_categories"},
    {58, "pos_order:courier_type"},
    {59, "pos_config:kitchen_receipt_font_big"},
    {60, "pos_config:delivery_warnings"},
    {61, "pos_config:pass_change_waiter"},
    {62, "pos_order_item:promo_related"},
    {63, "pos_promotion:exclude_for_promo"},
    {64, "pos_dictionary_category:additions_limit_min"},
    {65, "pos_config:kitchen_warnings"},
    {66, "pos_restaurant:enable_external_delivery,external_delivery_pos pos_order:external_system"},
    {67, "pos_invoice:payment_name"},
    {68, "pos_client_address:state"},
    {69, "pos_restaurant:country pos_client_address:latitude,longitude"},
    {70, "pos_menu:multicomponent pos_order_item:component_id"},
    {71, "pos_delivery_config:city"},
    {72, "pos_restaurant:enable_external_courier"},
    {73, "pos_user:stations"},
    {74, "pos_config:kitchen_receipt_all_stations"},
    {75, "pos_menu:is_weight,is_custom_price pos_order_item:weight"},
    {76, "pos_invoice:change"},
    {77, "pos_restaurant:wait_lock_time"},
    {78, "pos_config:printer_disconnect_delay"},
    {79, "pos_restaurant:address pos_order:courier_date"},
    {80, "pos_printer_config:id"},
    {81,
        "pos_menu:name_it,description_it,name_pt,description_pt,option_name_it,option_name_pt "
        "pos_menu_filter:name_it,name_pt pos_dictionary_category:name_it,name_pt"},
    {82, "pos_restaurant:multicomponent_round_up"},
    {83, "pos_config:payment_warnings"},
    {84, "pos_dictionary_category:restaurant_id pos_finance_account:restaurant_id"},
    {86, "pos_notification_read:restaurant_id"},
};

// Tables that a step created.
int createdAt(const QString &table)
{
    // fixtureSql() leaves a table out when this number is greater than the fixture's version: a
    // file at 45 has no pos_params, one at 46 has it.
    if (table == u"pos_params"_s)
        return 46;
    if (table == u"pos_dictionary_category"_s)
        return 57;
    if (table == u"pos_delivery_street_area"_s)
        return 69;
    // Zero is below any fixture version, so a table not named above is part of each fixture.
    return 0;
}

// Tables whose key took in the restaurant at step 85: before it, the
// restaurant was a plain column.
const QStringList kKeyedWithRestaurant {u"pos_area"_s, u"pos_client_group"_s, u"pos_menu"_s,
    u"pos_menu_filter"_s, u"pos_order_type"_s, u"pos_station"_s, u"pos_payment_type"_s, u"pos_table"_s,
    u"pos_client"_s, u"pos_delivery_config"_s, u"pos_promotion"_s, u"pos_loyalty_config"_s,
    u"pos_receipt_config"_s, u"pos_config"_s, u"pos_finance_category"_s, u"pos_duration"_s,
    u"pos_delivery_street_area"_s};

// The step at which a table's key took in the restaurant (0: never).
int keyedWithRestaurantAt(const QString &table)
{
    // Below 85 fixtureSql() writes the restaurant of these tables as an ordinary column, which
    // leaves id as the sole key.
    if (kKeyedWithRestaurant.contains(table))
        return 85;
    if (table == u"pos_notification"_s)
        return 86;
    // With 0 the test "version < step" cannot hold, so the column is left as kExpected has it.
    // That also suits pos_dictionary_category and pos_finance_account, whose restaurant_id is
    // missing before step 84 through kStepAdds rather than being a plain column.
    return 0;
}

QStringList expectedColumns(const char *columns)
{
    // The pieces keep their order, which matters where a layout is compared unsorted. No piece may
    // be empty, since declaration() reads three words from each.
    return QString::fromLatin1(columns).split(u'|');
}

// Columns added after `version`, as "table.column".
QSet<QString> addedAfter(int version)
{
    QSet<QString> out;
    for (const StepAdds &s : kStepAdds) {
        // A step equal to the version has already run in that file. For version 83 the steps 84
        // and 86 remain, giving pos_dictionary_category.restaurant_id,
        // pos_finance_account.restaurant_id and pos_notification_read.restaurant_id.
        if (s.step <= version)
            continue;
        for (const QString &group : QString::fromLatin1(s.adds).split(u' ')) {
            // For "pos_menu:is_weight,is_custom_price" the part before the colon is the table and
            // the rest is the column list, so the set gains pos_menu.is_weight and
            // pos_menu.is_custom_price.
            const QString table = group.section(u':', 0, 0);
            for (const QString &column : group.section(u':', 1).split(u','))
                out.insert(table + u'.' + column);
        }
    }
    return out;
}

// A key of one column is declared with it; the columns of a key of several
// are declared plain, the key after them.
QString declaration(const QString &spec, bool oneKey)
{
    const QStringList w = spec.split(u' ');
    // "id INTEGER pk" becomes "id INTEGER PRIMARY KEY" when it is the sole key, which in SQLite
    // makes it the rowid and lets it number new rows itself. In a key of several columns it
    // becomes "id INTEGER NOT NULL DEFAULT 0", and a text column gets '' instead of 0, because
    // SQLite would otherwise allow nulls there.
    if (w.at(2) == u"pk"_s)
        return w.at(0) + u' ' + w.at(1)
            + (oneKey ? u" PRIMARY KEY"_s
                      : u" NOT NULL DEFAULT "_s + (w.at(1) == u"TEXT"_s ? u"''"_s : u"0"_s));
    return w.at(0) + u' ' + w.at(1) + u" NOT NULL DEFAULT "_s + w.at(2);
}

// SQL that writes a file as a terminal at `version` left it.
QString fixtureSql(int version)
{
    // The file is derived backwards from the current layout: tables and columns that came after
    // the version are left out, and keys that changed later are put back to their former shape.
    // The result has tables and a version but no indexes and no rows, so writeFixture() adds the
    // rows.
    const QSet<QString> later = addedAfter(version);
    QString sql = u"BEGIN;\n"_s;
    for (const ExpectedTable &t : kExpected) {
        const QString table = QString::fromLatin1(t.name);
        if (createdAt(table) > version)
            continue;
        QStringList specs;
        QStringList key;
        for (QString spec : expectedColumns(t.columns)) {
            // Dropping the column here, before the key is collected, also takes it out of the key.
            // At 83 pos_dictionary_category loses restaurant_id and is left with id alone as its
            // key; at 79 pos_printer_config loses id and has no key at all.
            if (later.contains(table + u'.' + spec.section(u' ', 0, 0)))
                continue;
            // This must come before the spec is stored and looked at for " pk". For pos_menu at 84
            // the restaurant turns into a plain text column and the key is id; at 85 the spec
            // stays and the key is (id, restaurant_id).
            if (spec == u"restaurant_id TEXT pk"_s && version < keyedWithRestaurantAt(table))
                spec = u"restaurant_id TEXT ''"_s;
            specs.append(spec);
            if (spec.endsWith(u" pk"_s))
                key.append(spec.section(u' ', 0, 0));
        }
        QStringList declarations;
        // A second pass is needed because how a key column is declared depends on the number of
        // key columns, and that is known only after the first pass has seen them.
        for (const QString &spec : std::as_const(specs))
            declarations.append(declaration(spec, key.size() == 1));
        // The key's columns follow the order of the table's columns, so for pos_area this adds
        // PRIMARY KEY (id, restaurant_id).
        if (key.size() > 1)
            declarations.append(u"PRIMARY KEY ("_s + key.join(u", "_s) + u')');
        sql += u"CREATE TABLE "_s + table + u" ("_s + declarations.join(u", "_s) + u");\n"_s;
    }
    // The version decides which upgrade steps run at opening. It is set in the same transaction as
    // the tables; a test that wants another number sets it again in the SQL it adds, as the tests
    // with version 90 do.
    sql += u"PRAGMA user_version = "_s + QString::number(version) + u";\nCOMMIT;\n"_s;
    return sql;
}

QString sqlitePath()
{
    // The result is empty when the tool is not on the search path. initTestCase() checks this
    // once, so the tests may take the tool for granted.
    return QStandardPaths::findExecutable(u"sqlite3"_s);
}

// Runs SQL through the sqlite3 command-line tool; false (with the tool's
// error in `out`) when it fails.
bool sqlite(const QString &file, const QString &sql, QString *out = nullptr)
{
    QProcess process;
    // With -bail the tool stops at the first failing statement instead of running the rest, so a
    // fixture whose SQL is wrong does not end up half written and accepted. With -batch it does
    // not behave as an interactive shell.
    process.start(sqlitePath(), {u"-batch"_s, u"-bail"_s, file});
    if (!process.waitForStarted()) {
        if (out)
            *out = u"sqlite3 did not start"_s;
        return false;
    }
    process.write(sql.toUtf8());
    // The SQL goes in through standard input. Closing that channel gives the tool its end of
    // input; without it the tool would go on waiting for more statements and not exit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QString error = QString::fromUtf8(process.readAllStandardError());
    // Trimming takes off the last line break, so expected texts are written without one. Empty
    // columns at either end survive, since their '|' is no white space: a row ending in an empty
    // value still ends in "|".
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // Text on the error channel counts as failure even when the exit code is 0. The caller then
    // finds the error in place of the query's output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !error.isEmpty()) {
        if (out)
            *out = error;
        return false;
    }
    return true;
}

// This is a macro so that a failed QVERIFY2 leaves the function that uses it; inside a helper
// function it would end just the helper and the test would run on. The caller's variable is
// written only after success, and the tool's error becomes the failure message.
#define SQLITE(file, sql, out)                                                                               \
    do {                                                                                                     \
        QString sqliteOut_;                                                                                  \
        const bool sqliteOk_ = sqlite((file), (sql), &sqliteOut_);                                           \
        QVERIFY2(sqliteOk_, qPrintable(sqliteOut_));                                                         \
        *(out) = sqliteOut_;                                                                                 \
    } while (false)

// Every table of a file with its columns in the form of kExpected.
QMap<QString, QStringList> layoutOf(const QString &file, bool *ok)
{
    // The query prints one line for each column, with six fields: table, column, type, not-null
    // flag, default and place in the key. The map sorts tables by name and so loses their creation
    // order, but the columns in each list keep theirs.
    QString out;
    *ok = sqlite(file,
        u"SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
        "FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' ORDER BY m.rowid, p.cid;"_s,
        &out);
    QMap<QString, QStringList> layout;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'|');
        QString column = f[1] + u' ' + f[2] + u' ';
        // The key is tested first because SQLite reports a column declared just "TEXT PRIMARY KEY"
        // as not being NOT NULL, and it would be taken for nullable. The field holds the place in
        // the key (1, 2 and so on), so anything but 0 means pk. A line "pos_menu|plu|TEXT|1|''|0"
        // becomes "plu TEXT ''".
        if (f[5] != u"0"_s)
            column += u"pk"_s;
        else if (f[3] != u"1"_s)
            column += u"nullable "_s + f[4];
        else
            column += f[4];
        // A column that is nullable but not in the key has the word "nullable" in its text, which
        // no entry of kExpected has, so a missing NOT NULL shows up as a difference.
        layout[f[0]].append(column);
    }
    return layout;
}

QMap<QString, QStringList> expectedLayout()
{
    // It has the same shape as the result of layoutOf(), so the two can be compared whole,
    // including the order of the columns.
    QMap<QString, QStringList> layout;
    for (const ExpectedTable &t : kExpected)
        layout.insert(QString::fromLatin1(t.name), expectedColumns(t.columns));
    return layout;
}

// No upgrade step in kStepAdds touches pos_session, so the same statement fits a fixture of any
// version. The second row has an expiry of 0 and an empty pin, so the comparison of kept rows
// covers empty values too.
const char kSessionsSql[]
    = "INSERT INTO pos_session (id, email, name, role_id, token, expires, status, language, created, "
      "sid, pin, restaurant_id, device_id) VALUES "
      "('u1', 'ana@example.com', 'Ana', 1, 'tok-1', 1700000000, 1, 'es', '2024-01-02 10:00:00', "
      "'sid-1', '1234', 'r1', 'dev-1'), "
      "('u2', 'ben@example.com', 'Ben', 3, 'tok-2', 0, 1, 'en', '2024-01-03 11:00:00', 'sid-2', '', "
      "'r1', 'dev-1');\n";
// It can run only on a file from 46 on, where pos_params exists. One value is JSON text with
// quotes, which has to come over unchanged.
const char kParamsSql[] = "INSERT INTO pos_params (name, restaurant_id, type, value) VALUES "
                          "('scanner_enabled', '', 0, 'true'), ('scanner', '', 1, '{\"useTimer\":false}');\n";
// Two printers as a file before the printer table had its own key holds them.
const char kOldPrintersSql[]
    = "INSERT INTO pos_printer_config (printer, printer_type, printer_wifi, printer_wifi_port, "
      "stations, paper_size, details) VALUES "
      "(1, 1, '192.168.1.50', 9100, '[1,2]', 2, ''), (0, 3, '', 31127, '[]', 1, '');\n";
// These are the same two printers with the ids 1 and 2 given. The upgrade numbers the older rows
// in stored order, so both forms lead to kPrintersExpected.
const char kPrintersWithIdSql[]
    = "INSERT INTO pos_printer_config (id, printer, printer_type, printer_wifi, printer_wifi_port, "
      "stations, paper_size, details) VALUES "
      "(1, 1, 1, '192.168.1.50', 9100, '[1,2]', 2, ''), (2, 0, 3, '', 31127, '[]', 1, '');\n";
// A sync_date of 0 marks this order as not uploaded, which is why a re-initialisation is expected
// to carry it, unlike the orders of kManyOrdersSql with 1.
const char kOrderSql[] = "INSERT INTO pos_order (id, code, sync_date) VALUES ('o-1', 'A1', 0);\n";
// The menu entry has to survive an upgrade but not a re-initialisation, so it tells the two apart:
// checkMadeAnew() expects an empty pos_menu. Its restaurant_id is empty, which the test of the
// settings keys has to filter out.
const char kMenuSql[] = "INSERT INTO pos_menu (id, name) VALUES ('m-1', 'Soup');\n";
// A card payment the terminal has not answered yet (held back from the upload
// with sync_date 1), with its line, and a payment the server already has.
const char kInvoicesSql[]
    = "INSERT INTO pos_invoice (id, order_id, payment_method, status, sync_date) VALUES "
      "('i-card', 'o-1', 2, 0, 1), ('i-sent', 'o-1', 1, 3, 1765000000000);\n"
      "INSERT INTO pos_invoice_item (invoice_id, local_id) VALUES ('i-card', 'l-1'), ('i-sent', 'l-2');\n";

// Added to a file at 70, a column that step 75 adds: that step then fails,
// after steps 71 to 74 have run.
const char kBreaksStep75[] = "ALTER TABLE pos_menu ADD COLUMN is_weight INTEGER NOT NULL DEFAULT 0;";

// The order by id makes the result depend on the numbering, so printers numbered the wrong way
// round would be noticed.
const char kPrintersSelect[]
    = "SELECT id, printer, printer_type, printer_wifi, printer_wifi_port, stations, paper_size "
      "FROM pos_printer_config ORDER BY id;";
// The second printer has an empty printer_wifi, which shows as the two bars after its type 3.
const char kPrintersExpected[] = "1|1|1|192.168.1.50|9100|[1,2]|2\n2|0|3||31127|[]|1";
// The kept sessions and parameters, by the columns the current layout has.
const char kKeptRowsSelect[]
    = "SELECT id, email, name, role_id, token, expires, status, language, created, sid, pin, restaurant_id, "
      "device_id FROM pos_session ORDER BY id; SELECT name, restaurant_id, type, value FROM pos_params ORDER "
      "BY name;";

// Enough orders that the order table's pages come after those of every other
// table, so cutting the file short or spoiling the order table leaves the
// kept tables readable. They have been uploaded, so none is carried.
const char kManyOrdersSql[]
    = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO pos_order (id, code, comment, sync_date) SELECT 'bulk-' || i, 'B' || i, "
      "printf('%.300c', 'x'), 1 FROM n;\n";

// The kinds differ in what can still be read. After truncated and damagedPage the tables of
// sessions, parameters and printers are readable; after notADatabase and damagedHeader nothing is.
enum class Damage { notADatabase, truncated, damagedPage, damagedHeader };

} // namespace

// This lets the test data table hold the enum in a column and QFETCH read it back. The macro has
// to stand at global scope, hence its place after the namespace has been closed.
Q_DECLARE_METATYPE(Damage)

class TestDbFile : public QObject
{
    Q_OBJECT

private:
    // It is made in init() and dropped in cleanup(), so each test function and each data row gets
    // its own. It is null outside those two, and dbPath() must not be called from initTestCase().
    std::unique_ptr<TestDbEnv> _env;
    QString dbPath() const { return _env->databasePath(); }

    // A file at `version` holding two printers, a menu entry, an order and,
    // where the table exists, two sessions and two parameters.
    bool writeFixture(int version, const QString &extraSql = {})
    {
        // The order matters: the tables come first, then the rows, and a test's own SQL last,
        // where it can alter tables that hold rows or overwrite the version. The printers need a
        // form of their own because the id column exists only from 80 on.
        QString sql = fixtureSql(version) + QString::fromLatin1(kSessionsSql)
            + QString::fromLatin1(version >= 80 ? kPrintersWithIdSql : kOldPrintersSql)
            + QString::fromLatin1(kOrderSql) + QString::fromLatin1(kMenuSql);
        // Before 46 there is no pos_params table, and the insert would make the tool stop.
        if (version >= 46)
            sql += QString::fromLatin1(kParamsSql);
        QString out;
        const bool ok = sqlite(dbPath(), sql + extraSql, &out);
        // The tool's message goes out as a warning because the callers see only a bool; their
        // QVERIFY alone would not tell which statement failed.
        if (!ok)
            qWarning("%s", qPrintable(out));
        return ok;
    }

    // The ids of the orders the open database holds, in the order they were
    // written.
    static QStringList orderIds()
    {
        QStringList ids;
        // The ids are texts, so sorting by them would mix up the order of writing; rowid keeps it.
        // The query goes through DB, so the database must be open or able to open.
        for (const Row &row : runTask(DB::query(u"pos_order"_s, {.order = u"rowid"_s})))
            ids.append(row.value(u"id"_s).toString());
        return ids;
    }

    // The kept sessions and parameters of the file, as the sqlite3 tool
    // prints them.
    QString keptRows()
    {
        QString out;
        // On failure the error text is returned with a prefix, so a comparison with real rows
        // fails and shows the reason. When both tables are empty the result is an empty string,
        // which equals the QString() that a test passes for "nothing kept".
        return sqlite(dbPath(), QString::fromLatin1(kKeptRowsSelect), &out) ? out : u"unreadable: "_s + out;
    }

    // After a re-initialisation: the file is new, sound, at the current
    // version and layout, holds `kept` (and the fixture's two printers when
    // `printers`) and none of the other rows; the one backup beside it is
    // the old file, unchanged.
    void checkMadeAnew(const QString &kept, bool printers, const QByteArray &oldFile)
    {
        // The database is closed first, so the sqlite3 tool and the hash look at a file no longer
        // in use here. A test that goes on after this call has to open it again.
        DB::close();
        QString out;
        SQLITE(
            dbPath(), u"PRAGMA user_version; PRAGMA integrity_check; SELECT count(*) FROM pos_menu;"_s, &out);
        // The three lines are the current version, the result of the integrity check, and the
        // number of menu entries. The fixture had one entry, so 0 shows that its settings were not
        // carried over.
        QCOMPARE(out, u"87\nok\n0"_s);
        bool ok = false;
        // Here the columns must match in their order too, as in a new file. An upgraded file would
        // have the added columns at the end and fail this.
        QCOMPARE(layoutOf(dbPath(), &ok), expectedLayout());
        QCOMPARE(keptRows(), kept);
        SQLITE(dbPath(), QString::fromLatin1(kPrintersSelect), &out);
        // Without carried printers the table exists but is empty, so the tool prints nothing.
        QCOMPARE(out, printers ? QString::fromLatin1(kPrintersExpected) : QString());
        const QStringList backups = backupsIn(_env->documentsPath());
        QCOMPARE(backups.size(), 1);
        // The caller must have taken this hash before opening the file, and after any damage it
        // did. Equal hashes then show that neither the failed opening nor the carrying over wrote
        // to the old file.
        QCOMPARE(fileHash(QDir(_env->documentsPath()).filePath(backups.first())), oldFile);
    }

    // What the file holds besides its tables: "type name table", by name.
    QStringList indexesOf(const QString &file)
    {
        QString out;
        // SQLite makes indexes named sqlite_autoindex_... by itself for text keys and keys of
        // several columns. They are left out because they come with the table declarations. On
        // failure the error text is returned as the only entry, so the comparison with kIndexes
        // fails and shows it.
        if (!sqlite(file,
                u"SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master "
                "WHERE type != 'table' AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name;"_s,
                &out))
            return {out};
        return out.split(u'\n', Qt::SkipEmptyParts);
    }

    // Overwrites one page of the fixture file with bytes no page holds.
    bool spoilPage(qint64 page)
    {
        QString out;
        if (!sqlite(dbPath(), u"PRAGMA page_size;"_s, &out))
            return false;
        // SQLite numbers pages from 1, so page 5 of a file with pages of 4096 bytes starts at 4 *
        // 4096 = 16384. The size is asked of the file itself, which therefore has to be readable
        // still.
        const qint64 pageSize = out.toLongLong();
        QFile file(dbPath());
        // Page 1 is refused because it holds the file header and the start of the schema, and
        // spoiling it would be another kind of damage. The same test turns away the 0 that a
        // failed conversion to a number gives. The file is closed when the object goes out of
        // scope.
        return page > 1 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize)
            && file.write(QByteArray(pageSize, '\xff')) == pageSize;
    }

    // Spoils the fixture file the way a failing disk or an interrupted copy
    // does.
    bool breakFile(Damage damage)
    {
        QString out;
        // The root page is looked up before anything is broken, because afterwards the tool may no
        // longer be able to read the schema.
        if (!sqlite(dbPath(), u"SELECT rootpage FROM sqlite_master WHERE name = 'pos_order';"_s, &out))
            return false;
        const qint64 orderRoot = out.toLongLong();
        QFile file(dbPath());
        if (!file.open(QIODevice::ReadWrite))
            return false;
        switch (damage) {
        case Damage::notADatabase:
            // Emptying the file first makes sure nothing of the old contents is left behind the
            // 8192 bytes.
            return file.resize(0) && file.write(QByteArray(8192, 'x')) == 8192;
        case Damage::truncated:
            // The cut falls among the pages of the bulk orders, provided the fixture was written
            // with kManyOrdersSql. Without them it could take the kept tables away as well.
            return file.resize(file.size() / 2);
        case Damage::damagedPage:
            // The file is closed here because spoilPage() opens it again, both through the tool
            // and by itself.
            file.close();
            // A read of a table starts at its root page. With that page gone no order can be
            // reached, while the other tables have their own pages.
            return spoilPage(orderRoot);
        // Bytes 16 and 17 of an SQLite file hold the page size, high byte first: 0x0bb8 is 11 *
        // 256 + 184 = 3000. The place of each page follows from this size, so two wrong bytes make
        // the whole file unreadable though its rows are still there.
        case Damage::damagedHeader:
            // The page size: 3000 bytes is no power of two.
            return file.seek(16) && file.write(QByteArray("\x0b\xb8", 2)) == 2;
        }
        return false;
    }

private slots:
    // When this fails, Qt Test skips the test functions, so a missing tool gives one clear message
    // instead of a failure in each test.
    void initTestCase() { QVERIFY2(!sqlitePath().isEmpty(), "the sqlite3 command-line tool is needed"); }

    void init() { _env = std::make_unique<TestDbEnv>(); }
    void cleanup() { _env.reset(); }

    void newFileHasTheCurrentLayout()
    {
        // No fixture is written here, so the opening has to create the file.
        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        QCOMPARE(DB::documentsPath(), _env->documentsPath());
        DB::close();

        QString out;
        SQLITE(dbPath(), u"PRAGMA user_version;"_s, &out);
        QCOMPARE(out, u"87"_s);

        bool ok = false;
        const auto layout = layoutOf(dbPath(), &ok);
        QVERIFY(ok);
        QCOMPARE(layout.size(), 37);
        QStringList names;
        for (const ExpectedTable &t : kExpected)
            names.append(QString::fromLatin1(t.name));
        // The rowid in sqlite_master shows the order of creation, which layoutOf() loses by
        // sorting. Comparing the full list of names also catches a table that the file has beyond
        // kExpected, which the loop below would not see.
        SQLITE(dbPath(), u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid;"_s, &out);
        QCOMPARE(out.split(u'\n'), names);
        for (const ExpectedTable &t : kExpected)
            QCOMPARE(layout.value(QString::fromLatin1(t.name)), expectedColumns(t.columns));

        // Besides the tables, only the look-up indexes.
        QCOMPARE(indexesOf(dbPath()), kIndexes);
    }

    void columnsGetTheirDefaults()
    {
        // There is no DB::init() before this, so the insert itself has to open and create the
        // database.
        runTask(DB::insert(u"pos_config"_s, {{u"id"_s, u"c-1"_s}}));
        const Row config = runTask(DB::query(u"pos_config"_s)).value(0);
        // The row has an entry for each of the 36 columns although only id was given. The values
        // 18, 1 and 100 checked next are the defaults of this table that are neither 0 nor empty.
        QCOMPARE(config.size(), 36);
        QCOMPARE(config.value(u"menu_button_font_size"_s), QVariant(qint64(18)));
        QCOMPARE(config.value(u"menu_show_price"_s), QVariant(qint64(1)));
        QCOMPARE(config.value(u"printer_disconnect_delay"_s), QVariant(qint64(100)));
        QCOMPARE(config.value(u"payment_warnings"_s), QVariant(qint64(0)));
        QCOMPARE(config.value(u"created"_s), QVariant(QString()));

        // The id is left out on purpose: it is the table's single INTEGER key, so SQLite numbers
        // the first row 1, and the insert returns that number.
        const qint64 id = runTask(DB::insert(u"pos_printer_config"_s, {{u"printer"_s, 1}}));
        QCOMPARE(id, 1);
        const Row printer = runTask(DB::query(u"pos_printer_config"_s)).value(0);
        QCOMPARE(printer.value(u"id"_s), QVariant(qint64(1)));
        QCOMPARE(printer.value(u"paper_size"_s), QVariant(qint64(2)));
        QCOMPARE(printer.value(u"stations"_s), QVariant(u"[]"_s));
        QCOMPARE(printer.value(u"details"_s), QVariant(QString()));
    }

    void olderFilesAreUpgraded_data()
    {
        QTest::addColumn<int>("version");
        // The versions are chosen around the steps that change a table's shape: 45 is before
        // pos_params, 56 before pos_dictionary_category, 79 and 80 are either side of the
        // printers' id, and 83 to 86 surround the steps that bring the restaurant into the keys.
        for (int version : {45, 46, 56, 60, 70, 79, 80, 82, 83, 84, 85, 86})
            QTest::addRow("from %d", version) << version;
    }

    void olderFilesAreUpgraded()
    {
        QFETCH(int, version);
        QVERIFY(writeFixture(version));

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        DB::close();

        QString out;
        SQLITE(dbPath(), u"PRAGMA user_version;"_s, &out);
        QCOMPARE(out, u"87"_s);
        // Every table has the current columns; added ones sit at the end, so
        // only the sets are compared.
        bool ok = false;
        auto layout = layoutOf(dbPath(), &ok);
        QVERIFY(ok);
        auto expected = expectedLayout();
        for (auto *map : {&layout, &expected}) {
            // Each entry still carries name, type and default together, so sorting hides a
            // different position but not a wrong type or default.
            for (QStringList &columns : *map)
                columns.sort();
        }
        // Comparing the names first reports a missing or surplus table. The loop goes over the
        // expected tables only and would miss a surplus one.
        QCOMPARE(layout.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(layout.value(it.key()), it.value());
        // This table takes several ways to its twelve columns: it is created by the upgrade for
        // files at 45 to 56, gains columns at 64 and 81, and gets its restaurant at 84.
        QCOMPARE(layoutOf(dbPath(), &ok).value(u"pos_dictionary_category"_s).size(), 12);

        // The printers keep their columns and are numbered in stored order.
        SQLITE(dbPath(), QString::fromLatin1(kPrintersSelect), &out);
        // In files before 80 the printers have no id. Printer 1 was stored first and gets id 1,
        // printer 0 gets id 2, just as in the fixtures that give the ids themselves.
        QCOMPARE(out, QString::fromLatin1(kPrintersExpected));
        // Rows that were there keep their values; new columns hold defaults.
        SQLITE(dbPath(),
            u"SELECT id, name, name_it, description_pt, option_name_pt, is_weight FROM pos_menu;"_s, &out);
        // The three empty fields are name_it, description_pt and option_name_pt, and the last is
        // is_weight. The texts default to '' and the number to 0, whether the column came with the
        // fixture or by an upgrade step.
        QCOMPARE(out, u"m-1|Soup||||0"_s);
        SQLITE(dbPath(), u"SELECT id, code, courier_date, order_number FROM pos_order;"_s, &out);
        QCOMPARE(out, u"o-1|A1||0"_s);
    }

    // A file from before option categories and finance accounts were kept
    // per restaurant: every row stays with its values and goes to the
    // restaurant whose settings download wrote it, where the file tells.
    void upgradeKeepsCategoriesAndAccountsWithTheirRestaurant_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("restaurantsSql"); // restaurants and settings marks
        QTest::addColumn<QString>("owner"); // of the rows of company c1
        // Both restaurants belong to c1, so the company alone does not tell the owner and the
        // marks have to. In the row that adds marks, r1 has the higher date 900, but the mark of
        // r2 with 100 was written after it, and r2 is expected: the order of writing decides, not
        // the date.
        const QString two
            = u"INSERT INTO pos_restaurant (id, company_id) VALUES ('r1', 'c1'), ('r2', 'c1');"_s;
        // The restaurant r9 belongs to company c9, so c1 has one restaurant and no mark is needed
        // to find the owner.
        QTest::newRow("the company's only restaurant")
            << 83 << u"INSERT INTO pos_restaurant (id, company_id) VALUES ('r1', 'c1'), ('r9', 'c9');"_s
            << u"r1"_s;
        // At 60 the category table exists, since it came at 57, but it lacks additions_limit_min
        // and the Italian and Portuguese names. The owner has to be found in a file that goes
        // through those steps too.
        QTest::newRow("the company's only restaurant, early table")
            << 60 << u"INSERT INTO pos_restaurant (id, company_id) VALUES ('r2', 'c1');"_s << u"r2"_s;
        // Marks in the order written; the orders' mark (type 1) is no download.
        QTest::newRow("the latest download of the company's") << 83
                                                              << two
                + u" INSERT INTO pos_sync (sync_type, restaurant_id, sync_date) VALUES (0, 'r1', 900), "
                  u"(0, 'r2', 100), (1, 'r1', 950);"_s << u"r2"_s;
        // The mark of r9 is the last one written, but r9 is not of company c1. Among the
        // restaurants of c1 only r1 has a mark, so it gets the rows.
        QTest::newRow("a download of another company's is no owner")
            << 83
            << u"INSERT INTO pos_restaurant (id, company_id) VALUES ('r1', 'c1'), ('r2', 'c1'), ('r9', 'c9');"
               u" INSERT INTO pos_sync (sync_type, restaurant_id, sync_date) VALUES (0, 'r1', 1), (0, 'r9', 2);"_s
            << u"r1"_s;
        // Nothing in the file tells which of the two it was, so the rows are kept with an empty
        // restaurant instead of being given to a guess.
        QTest::newRow("two restaurants, no download") << 83 << two << QString();
        QTest::newRow("no restaurant of the company")
            << 70 << u"INSERT INTO pos_restaurant (id, company_id) VALUES ('r9', 'c9');"_s << QString();
    }

    void upgradeKeepsCategoriesAndAccountsWithTheirRestaurant()
    {
        QFETCH(int, version);
        QFETCH(QString, restaurantsSql);
        QFETCH(QString, owner);
        // The columns named here exist from 57 on, when pos_dictionary_category was created, so
        // the data rows must not use an earlier version. Category and account share the id 5, each
        // in its own table.
        QVERIFY(writeFixture(version,
            restaurantsSql
                + u" INSERT INTO pos_dictionary_category (id, company_id, dtype, name, additions_limit) "
                  u"VALUES "
                  u"(5, 'c1', 2, 'Sauces', 1), (6, 'c1', 0, 'Sides', 3);"
                  u" INSERT INTO pos_finance_account (id, company_id, name, acc_type, currency) VALUES "
                  u"(5, 'c1', 'Till', 2, 'EUR'), (7, 'c1', 'Bank', 0, 'GBP');"_s));

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        DB::close();

        QString out;
        SQLITE(dbPath(),
            u"SELECT restaurant_id, id, company_id, dtype, name, additions_limit, additions_limit_min, "
            u"name_pt "
            "FROM pos_dictionary_category ORDER BY id;"_s,
            &out);
        // For the owner r1 the first line is "r1|5|c1|2|Sauces|1|0|": the 0 is the default of
        // additions_limit_min, and the bar at the end belongs to the empty name_pt. With no owner
        // the line starts with a bar.
        QCOMPARE(out, owner + u"|5|c1|2|Sauces|1|0|\n"_s + owner + u"|6|c1|0|Sides|3|0|"_s);
        SQLITE(dbPath(),
            u"SELECT restaurant_id, id, company_id, name, acc_type, currency FROM pos_finance_account "
            "ORDER BY id;"_s,
            &out);
        QCOMPARE(out, owner + u"|5|c1|Till|2|EUR\n"_s + owner + u"|7|c1|Bank|0|GBP"_s);
        // Another restaurant's row of the same id finds its place beside.
        SQLITE(dbPath(),
            u"INSERT INTO pos_dictionary_category (id, restaurant_id, name) VALUES (5, 'r-other', 'Other');"
            " INSERT INTO pos_finance_account (id, restaurant_id, name) VALUES (5, 'r-other', 'Other');"
            " SELECT count(*) FROM pos_dictionary_category WHERE id = 5;"
            " SELECT count(*) FROM pos_finance_account WHERE id = 5;"_s,
            &out);
        // The added rows repeat the id 5 under another restaurant. With id alone as the key SQLite
        // would refuse them; two rows for each table show that the restaurant is part of the key.
        QCOMPARE(out, u"2\n2"_s);
    }

    // Every settings table that names each row's restaurant takes it into its
    // key: the rows written before stay, each with its restaurant and values,
    // and another restaurant's row of the same id then finds its place beside.
    void upgradeKeysSettingsRowsByTheirRestaurant_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("from 84") << 84;
        // The version must be at least 69, or pos_delivery_street_area would be missing and its
        // insert would fail, and below 85, or the restaurant would be in the keys already.
        QTest::newRow("from 70") << 70;
    }

    void upgradeKeysSettingsRowsByTheirRestaurant()
    {
        QFETCH(int, version);
        // The id of a row in each table, typed as the table keeps it.
        const auto idOf = [](const QString &table, int n) {
            // The type is read from the first column in kExpected: pos_station has "id INTEGER"
            // and gets 5, pos_menu has "id TEXT" and gets 'x-5' with its quotes, ready to be put
            // into SQL.
            for (const ExpectedTable &t : kExpected) {
                if (QString::fromLatin1(t.name) == table)
                    return QString::fromLatin1(t.columns).startsWith(u"id INTEGER"_s)
                        ? QString::number(n)
                        : u"'x-"_s + QString::number(n) + u'\'';
            }
            // This is reached for a table missing from kExpected. The empty value then breaks the
            // INSERT, so a misspelt name in kKeyedWithRestaurant does not pass unnoticed.
            return QString();
        };
        QString rowsSql;
        for (const QString &table : kKeyedWithRestaurant) {
            // Id 5 goes to r1 and id 6 to r2. The ids differ because in these older files id alone
            // is the key, and the same id twice would be refused.
            rowsSql += u"INSERT INTO "_s + table + u" (id, restaurant_id) VALUES ("_s + idOf(table, 5)
                + u", 'r1'), ("_s + idOf(table, 6) + u", 'r2');"_s;
        }
        QVERIFY(writeFixture(version, rowsSql));

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        DB::close();

        QString out;
        for (const QString &table : kKeyedWithRestaurant) {
            // After the upgrade id 5 is stored for r2 as well, which works only with the
            // restaurant in the key. The filter on an empty restaurant leaves out the fixture's
            // own menu entry m-1, which names none.
            SQLITE(dbPath(),
                u"INSERT INTO "_s + table + u" (id, restaurant_id) VALUES ("_s + idOf(table, 5)
                    + u", 'r2'); SELECT id, restaurant_id FROM "_s + table
                    + u" WHERE restaurant_id <> '' ORDER BY restaurant_id, id;"_s,
                &out);
            // The tool prints texts without quotes, so 'x-5' has to be compared as x-5.
            const auto bare = [&](int n) { return idOf(table, n).remove(u'\''); };
            // Sorted by restaurant and then id, pos_menu gives x-5 for r1, then x-5 and x-6 for
            // r2: the two old rows with their restaurants and the new one between them.
            QCOMPARE(out, bare(5) + u"|r1\n"_s + bare(5) + u"|r2\n"_s + bare(6) + u"|r2"_s);
        }
    }

    // A notification's key takes in its restaurant, so another restaurant's
    // of the same id is stored beside it, and each read mark kept names the
    // restaurant of the notification it marks: a waiter who read one
    // restaurant's notification has not read the other's.
    void upgradeKeysNotificationsAndTheirReadMarksByRestaurant_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("from 85") << 85;
        QTest::newRow("from 70") << 70;
    }

    void upgradeKeysNotificationsAndTheirReadMarksByRestaurant()
    {
        QFETCH(int, version);
        // Before 86 a read mark has no restaurant column, so the upgrade has to find it through
        // the notification's id. Mark 9 belongs to no stored notification and covers the case
        // where nothing is found.
        QVERIFY(writeFixture(version,
            u"INSERT INTO pos_notification (id, restaurant_id) VALUES (5, 'r1'), (6, 'r2');"
            u"INSERT INTO pos_notification_read (notification_id, user_id) VALUES (5, 'w1'), (6, 'w1'), "
            u"(9, 'w1');"_s));

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        DB::close();

        QString out;
        // Notification 5 of r2 is added after the upgrade, so the mark of notification 5 must
        // still name r1 alone.
        SQLITE(dbPath(),
            u"INSERT INTO pos_notification (id, restaurant_id) VALUES (5, 'r2');"
            u"SELECT id, restaurant_id FROM pos_notification ORDER BY restaurant_id, id;"
            u"SELECT notification_id, restaurant_id FROM pos_notification_read ORDER BY notification_id;"_s,
            &out);
        // The first three lines are the notifications, the last three the marks. Mark 9 was kept
        // with an empty restaurant, hence the line "9|".
        QCOMPARE(out, u"5|r1\n5|r2\n6|r2\n5|r1\n6|r2\n9|"_s);
    }

    void fileAtCurrentVersionIsOpenedAsItIs()
    {
        // At 87 no upgrade step is left to run. The fixture has the current tables but no indexes,
        // because fixtureSql() writes none.
        QVERIFY(writeFixture(87));
        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
        DB::close();
        QString out;
        SQLITE(dbPath(), u"PRAGMA user_version; SELECT count(*) FROM pos_printer_config;"_s, &out);
        QCOMPARE(out, u"87\n2"_s);
        // A file written before the indexes existed gets them, at the same
        // version and with the same tables.
        QCOMPARE(indexesOf(dbPath()), kIndexes);
        bool ok = false;
        // The columns are compared in their order, since adding indexes must not rebuild or alter
        // a table.
        QCOMPARE(layoutOf(dbPath(), &ok), expectedLayout());
    }

    // The synchronisation marks of an older file keep the latest of each
    // restaurant and kind (by date, then by row), in the same transaction as
    // the rest of the upgrade, and the look-up of the latest mark reads it by
    // its index, not by reading every mark.
    void upgradeKeepsTheLatestMarkOfEachKind()
    {
        // For r1 and type 1 the dates are 100, 300 and 200, so row 2 stays. The two marks of type
        // 2 share the date 7, so the higher id, 7, wins over 6. Rows 4 and 5 are alone in their
        // kind and stay. The fixture is at 86 because the step to 87 is the one under test.
        QVERIFY(writeFixture(86,
            u"INSERT INTO pos_sync (id, sync_type, restaurant_id, user_id, sync_date) VALUES "
            u"(1, 1, 'r1', 'u', 100), (2, 1, 'r1', 'u', 300), (3, 1, 'r1', 'u', 200), "
            u"(4, 0, 'r1', 'u', 50), (5, 1, 'r2', 'u', 10), (6, 2, 'r1', 'u', 7), (7, 2, 'r1', 'u', 7);"_s));
        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        DB::close();
        QString out;
        SQLITE(dbPath(),
            u"SELECT id, sync_type, restaurant_id, sync_date FROM pos_sync ORDER BY id;"
            u"EXPLAIN QUERY PLAN SELECT * FROM pos_sync WHERE restaurant_id = 'r1' AND sync_type = 1 "
            u"ORDER BY sync_date DESC, id DESC LIMIT 1;"_s,
            &out);
        const QStringList lines = out.split(u'\n');
        // The four rows come first and the query plan after them. The inner parentheses keep the
        // preprocessor from taking the commas in the braces for more macro arguments.
        QCOMPARE(
            lines.mid(0, 4), (QStringList {u"2|1|r1|300"_s, u"4|0|r1|50"_s, u"5|1|r2|10"_s, u"7|2|r1|7"_s}));
        QVERIFY2(out.contains(u"USING INDEX pos_sync_latest"_s), qPrintable(out));
    }

    void newerFileIsNeverWrittenDown()
    {
        // The added SQL runs after the fixture has set 86, so the file ends up at 90, with a table
        // that kExpected does not have.
        QVERIFY(writeFixture(86, u"PRAGMA user_version = 90; CREATE TABLE pos_future (id TEXT);"_s));
        const QByteArray before = fileHash(dbPath());

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        // A newer file is not refused: it opens and its orders can be read.
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
        DB::close();

        // The fixture has no look-up indexes, so an unchanged hash shows that they were not added
        // either, unlike in a file at the current version.
        QCOMPARE(fileHash(dbPath()), before);
        QString out;
        SQLITE(dbPath(), u"PRAGMA user_version;"_s, &out);
        QCOMPARE(out, u"90"_s);
    }

    void failingStepLeavesTheFileAsItWas()
    {
        // Steps 71 to 74 succeed and step 75 fails on is_weight, so there is finished work that
        // has to be undone.
        QVERIFY(writeFixture(70, QString::fromLatin1(kBreaksStep75)));
        const QByteArray before = fileHash(dbPath());

        runTask(DB::init());
        QVERIFY(DB::openFailed());
        // Every later operation tries the opening again, fails and runs nothing.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_order"_s)));
        // Checked again after the refused query, because that query tried the opening once more
        // and must not have cleared the state.
        QVERIFY(DB::openFailed());
        DB::close();

        QCOMPARE(fileHash(dbPath()), before);
        QString out;
        SQLITE(dbPath(),
            u"PRAGMA user_version; SELECT count(*) FROM pragma_table_info('pos_delivery_config') WHERE name = 'city';"_s,
            &out);
        // The version is still 70, and pos_delivery_config has no city, which step 71 had added
        // before the failure. The steps are therefore undone together, not just the failing one.
        QCOMPARE(out, u"70\n0"_s);
    }

    void reinitialisationKeepsTheDeviceRows()
    {
        QVERIFY(writeFixture(70, QString::fromLatin1(kBreaksStep75) + QString::fromLatin1(kInvoicesSql)));
        const QString kept = keptRows();
        // keptRows() returns an error text when it cannot read, and that would make a poor
        // yardstick. Finding a known parameter shows that real rows were read.
        QVERIFY(kept.contains(u"scanner_enabled"_s));
        const QByteArray before = fileHash(dbPath());

        runTask(DB::init());
        QVERIFY(DB::openFailed());
        // The argument asks for the re-initialisation, as "Continue" on the error screen does. The
        // plain call before it fails and leaves the file alone.
        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        // The order not yet uploaded comes over, so the next round sends it.
        QCOMPARE(orderIds(), QStringList {u"o-1"_s});
        // So does a card payment still waiting for the terminal's answer, or
        // a charge that may have happened would never be asked about again.
        const QList<Row> invoices = runTask(DB::query(u"pos_invoice"_s));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().value(u"id"_s).toString(), u"i-card"_s);
        // The value 1 has to come over as it is, since it holds the payment back from the upload
        // until the terminal has answered.
        QCOMPARE(invoices.first().value(u"sync_date"_s).toLongLong(), 1);
        const QList<Row> lines = runTask(DB::query(u"pos_invoice_item"_s));
        // The line l-2 belongs to i-sent, which the server has already, so it stays behind
        // together with its invoice. Lines follow their invoice.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value(u"local_id"_s).toString(), u"l-1"_s);
        // The old file is kept next to the new one, untouched.
        checkMadeAnew(kept, true, before);
    }

    void reinitialisationKeepsACurrentFile()
    {
        QVERIFY(writeFixture(87));
        // Asking for a re-initialisation is harmless when the file can be opened: the order is
        // still there and no backup was made.
        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
        QVERIFY(backupsIn(_env->documentsPath()).isEmpty());
    }

    void reinitialisationOfAnOpenDatabaseDoesNothing()
    {
        QVERIFY(writeFixture(70));
        // The file at 70 is upgraded and open before the second call. That call must then leave
        // the open database as it is, with its order and without a backup.
        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        runTask(DB::init(true));
        QCOMPARE(runTask(DB::query(u"pos_order"_s)).size(), 1);
        QVERIFY(backupsIn(_env->documentsPath()).isEmpty());
    }

    // Broken files are found at opening, so the terminal shows its error
    // screen; "Continue" then always ends in a working database holding the
    // kept rows that could still be read, and the broken file stays aside.
    void brokenFileIsReplacedOnContinue_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("rowsKept");
        QTest::addColumn<QStringList>("ordersKept"); // the unsent order, when readable
        const QStringList none;
        const QStringList unsent {u"o-1"_s};
        QTest::newRow("not a database") << Damage::notADatabase << false << none;
        // The order o-1 was written before the bulk, so it lies in the half that is left. The bulk
        // orders count as uploaded and are not carried in any case.
        QTest::newRow("truncated") << Damage::truncated << true << unsent;
        // The damaged page is the root of the order table, so even o-1 cannot be reached, while
        // sessions, parameters and printers still can.
        QTest::newRow("damaged page") << Damage::damagedPage << true << none;
        QTest::newRow("damaged header") << Damage::damagedHeader << false << none;
    }

    void brokenFileIsReplacedOnContinue()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, rowsKept);
        QFETCH(QStringList, ordersKept);
        // The 3000 orders with comments of 300 characters come to about 900,000 bytes, far more
        // than the other tables hold together. Half the file therefore covers those tables
        // completely.
        QVERIFY(writeFixture(86, QString::fromLatin1(kManyOrdersSql)));
        // The kept rows are read before the file is broken and the hash is taken after it: the
        // rows must match the sound state, the backup the broken one.
        const QString kept = keptRows();
        QVERIFY(breakFile(damage));
        const QByteArray broken = fileHash(dbPath());

        runTask(DB::init());
        QVERIFY(DB::openFailed());
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_session"_s)));

        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        QCOMPARE(orderIds(), ordersKept);
        // Where the file is no database at all, no table or rowid can be named, and the list has a
        // single entry with default values.
        if (damage == Damage::notADatabase)
            QCOMPARE(DB::notCarried(), QList<DB::NotCarried> {DB::NotCarried {}});
        // Storing a new order shows that the result can be written to and not just opened. It gets
        // the highest rowid, so it comes after any carried order.
        runTask(DB::insert(u"pos_order"_s, {{u"id"_s, u"o-new"_s}}));
        QCOMPARE(orderIds(), ordersKept + QStringList {u"o-new"_s});
        checkMadeAnew(rowsKept ? kept : QString(), rowsKept, broken);
    }

    // Damage deep inside a table escapes the cheap check at opening. The
    // first statement that meets it closes the file and reports it; no later
    // operation opens it again, and "Continue" makes it anew.
    void damageFoundInUseClosesTheFile()
    {
        // One order not yet uploaded before the bulk and one after it: the
        // reading goes on past the damaged page and carries both.
        QVERIFY(writeFixture(86,
            QString::fromLatin1(kManyOrdersSql)
                + u"INSERT INTO pos_order (id, code, sync_date) VALUES ('o-late', 'A2', 0);"_s));
        QString out;
        // The dbstat table lists the pages of each table, which needs an sqlite3 tool built with
        // it. Sorted by path, the leaves come in the order of the rows, so the first holds o-1 and
        // the last o-late.
        SQLITE(dbPath(),
            u"SELECT pageno FROM dbstat WHERE name = 'pos_order' AND pagetype = 'leaf' ORDER BY path;"_s,
            &out);
        const QStringList leaves = out.split(u'\n');
        // With more than ten leaves the middle one is well away from both ends, so spoiling it
        // hits bulk orders and neither of the two that must be carried.
        QVERIFY(leaves.size() > 10);
        QVERIFY(spoilPage(leaves.at(leaves.size() / 2).toLongLong()));

        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        QObject listener;
        int reported = 0;
        DB::onDamaged(&listener, [&reported] { ++reported; });
        // This query reads other pages than the spoiled one, so it succeeds and reports nothing.
        QCOMPARE(runTask(DB::query(u"pos_session"_s)).size(), 2);
        // Reading the whole order table has to pass the spoiled leaf, which is where the damage is
        // met.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_order"_s)));
        // The macro runs the event loop while it waits, so a report that arrives a little after
        // the failed query is still counted.
        QTRY_COMPARE(reported, 1);
        QVERIFY(DB::openFailed());
        // The same query gave two rows a moment ago and its own pages are sound. It fails now
        // because the file stays closed once damage has been found.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_session"_s)));
        QVERIFY(DB::openFailed());
        // The refused query must not report the damage a second time.
        QCOMPARE(reported, 1);

        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        QCOMPARE(runTask(DB::query(u"pos_session"_s)).size(), 2);
        QCOMPARE(runTask(DB::query(u"pos_printer_config"_s)).size(), 2);
        QCOMPARE(orderIds(), (QStringList {u"o-1"_s, u"o-late"_s}));
        QCOMPARE(backupsIn(_env->documentsPath()).size(), 1);
        // What was passed over is named by table and rowids, for the error
        // screen.
        const QList<DB::NotCarried> left = DB::notCarried();
        QVERIFY(!left.isEmpty());
        for (const DB::NotCarried &stretch : left) {
            QCOMPARE(stretch.table, u"pos_order"_s);
            // A stretch starts at a real rowid, which is above 0, and runs forwards. A toRowid of
            // 0 is accepted as well, in place of an end that lies at or after the start.
            QVERIFY2(stretch.fromRowid > 0 && (stretch.toRowid == 0 || stretch.toRowid >= stretch.fromRowid),
                qPrintable(stretch.toText()));
            QCOMPARE(stretch.notWritten, 0);
        }
    }

    // A file of a later version whose kept tables have columns this one does
    // not know: the rows come over with the columns both layouts share.
    void newerLayoutCarriesTheSharedColumns()
    {
        // Each of the three added columns is in a table whose rows are carried. The colour column
        // has no default and may be null, so it covers the case of a column without a value.
        QVERIFY(writeFixture(86,
            u"ALTER TABLE pos_session ADD COLUMN nickname TEXT NOT NULL DEFAULT 'n';"
            "ALTER TABLE pos_printer_config ADD COLUMN colour INTEGER;"
            "ALTER TABLE pos_params ADD COLUMN scope TEXT NOT NULL DEFAULT 'all';"
            "PRAGMA user_version = 90;"_s));
        // The query names its columns instead of using *, so it gives the same text before and
        // after although the old tables have more columns.
        const QString kept = keptRows();
        QVERIFY(kept.contains(u"tok-2"_s));
        const QByteArray before = fileHash(dbPath());

        // There is no plain opening first. A plain DB::init() would accept a file at 90 as it is;
        // asking for the re-initialisation makes it anew at the current version.
        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        checkMadeAnew(kept, true, before);
    }

    // A rebuild that cannot finish leaves the old file where it was, so the
    // next "Continue" starts again from it and carries its rows.
    void failedRebuildIsRetriedFromTheOldFile()
    {
        QVERIFY(writeFixture(70, QString::fromLatin1(kBreaksStep75)));
        const QString kept = keptRows();
        const QByteArray before = fileHash(dbPath());
        runTask(DB::init());
        QVERIFY(DB::openFailed());

        // Something stands where the new file is built.
        const QString blocker = dbPath() + u".new"_s;
        // The blocker is a directory with another directory in it, so it can be neither opened as
        // a file nor deleted as an empty directory.
        QVERIFY(QDir().mkpath(blocker + u"/in-the-way"_s));
        runTask(DB::init(true));
        QVERIFY(DB::openFailed());
        // Both the unchanged hash and the missing backup count: the old file must still be in its
        // place, because the next attempt reads its rows from there.
        QCOMPARE(fileHash(dbPath()), before);
        QVERIFY(backupsIn(_env->documentsPath()).isEmpty());

        QVERIFY(QDir(blocker).removeRecursively());
        runTask(DB::init(true));
        QVERIFY(!DB::openFailed());
        // The name ends up free after a successful rebuild, so no half-built or left-over file
        // stands in the way of a later one.
        QVERIFY(!QFileInfo::exists(blocker));
        checkMadeAnew(kept, true, before);
    }

    void missingDocumentsDirectoryIsCreated()
    {
        const QString nested = QDir(_env->root()).filePath(u"a/b/c"_s);
        // The directory has to be set before the opening, since the opening uses it. Three levels
        // are missing, so creating just the last one would not be enough.
        DB::setDocumentsDirectory(nested);
        runTask(DB::init());
        QVERIFY(!DB::openFailed());
        QCOMPARE(DB::documentsPath(), nested);
        QVERIFY(QFile::exists(QDir(nested).filePath(u"quelby.db"_s)));
    }

private:
    // The look-up indexes that every opening makes sure of, by name.
    const QStringList kIndexes {
        u"index pos_cash_shift_id pos_cash_shift"_s,
        u"index pos_cash_shift_lid pos_cash_shift"_s,
        u"index pos_client_address_client_id pos_client_address"_s,
        u"index pos_client_address_id pos_client_address"_s,
        u"index pos_client_address_sync_id pos_client_address"_s,
        u"index pos_finance_transaction_local_id pos_finance_transaction"_s,
        u"index pos_invoice_card_unresolved pos_invoice"_s,
        u"index pos_invoice_item_invoice_id pos_invoice_item"_s,
        u"index pos_invoice_order_id pos_invoice"_s,
        u"index pos_notification_read_notification_id pos_notification_read"_s,
        u"index pos_order_item_id pos_order_item"_s,
        u"index pos_order_item_local_id pos_order_item"_s,
        u"index pos_order_item_lost_ticket pos_order_item"_s,
        u"index pos_order_item_order_id pos_order_item"_s,
        u"index pos_order_split_id pos_order_split"_s,
        u"index pos_order_split_local_id pos_order_split"_s,
        u"index pos_order_split_order_id pos_order_split"_s,
        u"index pos_reservation_group_id pos_reservation"_s,
        u"index pos_reservation_id pos_reservation"_s,
        u"index pos_reservation_local_id pos_reservation"_s,
        u"index pos_sync_latest pos_sync"_s,
        u"index pos_user_shift_id pos_user_shift"_s,
        u"index pos_user_shift_lid pos_user_shift"_s,
    };
};

// The test runs without a GUI application, so it needs no display. The moc output is included
// below because the class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestDbFile)
#include "tst_db_file.moc"
