/*
 * Describes the terminal's tables once, as compact text, and turns that text into the SQL that
 * creates a database, brings an older one up to date and indexes it. The list in tables() gives
 * the current shape; columnDeclaration and createFrom expand it, for create as well as for steps
 * that build or rebuild a table. Upgrades run numbered steps in rising order, each relying on what
 * the earlier ones left. A column therefore lives in two places: in the list for new databases,
 * and in a step for those already in use. Indexes come as separate statements that need the
 * finished tables.
 */
#include "db/db_schema.h"

#include "db/db_connection.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// One column of the compact list: the key column keeps only PRIMARY KEY; every
// other column is NOT NULL with its default (empty text or 0 unless given).
QString columnDeclaration(const QString &spec)
{
    // Words are parted by spaces here, and createFrom parts the columns by commas, so a default
    // can hold neither: '[]' and '{}' pass whole, while a text with a space in it would lose its
    // tail.
    const QStringList words = spec.split(u' ', Qt::SkipEmptyParts);
    Q_ASSERT(words.size() >= 2);
    const QString &name = words.at(0);
    const QString &type = words.at(1);
    // Only a key of one column is declared this way. In SQLite an INTEGER PRIMARY KEY is the rowid
    // itself, so inserting NULL makes it pick a number, which step 80 relies on when it copies the
    // printers. A TEXT key gets no such number.
    if (words.size() == 4 && words.at(2) == u"PRIMARY"_s)
        return name + u' ' + type + u" PRIMARY KEY"_s;
    // A third word is used as written, so text defaults bring their own quotes: tips TEXT '[]'
    // becomes tips TEXT NOT NULL DEFAULT '[]', while name TEXT gets '' and price REAL gets 0.
    QString def = words.size() >= 3 ? words.at(2) : QString();
    if (def.isEmpty())
        def = type == u"TEXT"_s ? u"''"_s : u"0"_s;
    // The default is needed for more than short inserts. SQLite refuses to add a NOT NULL column
    // to an existing table unless its default is something other than NULL, and an INSERT OR
    // REPLACE that brings NULL for such a column stores the default instead of failing.
    return name + u' ' + type + u" NOT NULL DEFAULT "_s + def;
}

// Builds one CREATE TABLE statement. A key over several columns cannot stand beside one of them,
// so it follows as a clause of its own: the statement for pos_area ends with PRIMARY KEY (id,
// restaurant_id). A table may have this clause or a PRIMARY KEY column, not both. IF NOT EXISTS
// leaves an existing table as it is, even when its columns differ from the list, so running this
// statement again upgrades nothing.
QString createFrom(const QString &table, const QString &columns, const QString &key = {})
{
    QStringList declarations;
    for (const QString &spec : columns.split(u',', Qt::SkipEmptyParts))
        declarations.append(columnDeclaration(spec.trimmed()));
    if (!key.isEmpty())
        declarations.append(u"PRIMARY KEY ("_s + key + u')');
    return u"CREATE TABLE IF NOT EXISTS "_s + table + u" ("_s + declarations.join(u", "_s) + u')';
}

// "add": ALTER TABLE ... ADD COLUMN for each column, in order.
QStringList add(const QString &table, std::initializer_list<QString> columns)
{
    // One statement per column, because ALTER TABLE in SQLite adds a single column at a time. Rows
    // already stored take the default, and the column lands at the end of the table, whatever
    // place the list gives it. Adding a column that is already there is an error, so such a step
    // cannot run twice on the same table.
    QStringList out;
    for (const QString &column : columns)
        out.append(u"ALTER TABLE "_s + table + u" ADD COLUMN "_s + columnDeclaration(column));
    return out;
}

// The printer columns as they were before the table got its own key.
const QString kPrinterColumns
    = u"printer, printer_type, printer_bluetooth_name, printer_bluetooth_address, "
      u"printer_bluetooth_type, printer_bluetooth_out_type, printer_wifi, printer_wifi_port, "
      u"is_kitchen, stations, paper_size, open_cash_box, details"_s;

// The columns of the option categories and the finance accounts before they
// were kept per restaurant.
const QString kCategoryColumns = u"id, company_id, dtype, name, name_es, name_fr, name_eu, name_it, name_pt, "
                                 u"additions_limit, additions_limit_min"_s;
// Like the category columns above, this must name what the old table really holds when step 84
// runs; for the categories that includes additions_limit_min from step 64 and name_it and name_pt
// from step 81. restaurant_id is left out, because keyByRestaurant works it out for each row.
const QString kAccountColumns = u"id, company_id, name, acc_type, currency"_s;

// A table whose rows were kept by id alone, whatever restaurant they came
// with, is rebuilt with the restaurant in its key. Each row goes to the
// restaurant whose settings download wrote it: the latest download (a mark
// of type 0) of a restaurant of the row's company (each download replaced the company's rows),
// or else the only restaurant of that company on the terminal. Where neither
// tells, the row names no restaurant and stays readable by any until a
// download takes it over.
QStringList keyByRestaurant(const QString &table, const QString &columns)
{
    // Here o is the old row being copied, and COALESCE takes the first answer that is not NULL.
    // The CASE has no ELSE, so it gives NULL unless exactly one restaurant matches. Say
    // restaurants A and B share a company: with mark 5 for A and mark 9 for B, the row goes to B.
    // With no marks at all it gets '', but if A were the company's only restaurant it would go to
    // A.
    const QString owner
        = u"COALESCE((SELECT s.restaurant_id FROM pos_sync AS s JOIN pos_restaurant AS r ON r.id = "
          u"s.restaurant_id WHERE s.sync_type = 0 AND r.company_id = o.company_id ORDER BY s.id DESC LIMIT "
          u"1), "
          u"CASE WHEN (SELECT COUNT(*) FROM pos_restaurant AS r WHERE r.company_id = o.company_id) = 1 "
          u"THEN (SELECT r.id FROM pos_restaurant AS r WHERE r.company_id = o.company_id) END, '')"_s;
    // The old table must give up its name first: while the name is taken, CREATE TABLE IF NOT
    // EXISTS would do nothing and the copy would find no new table to fill. The old ids were
    // unique on their own, so pairing each with one restaurant cannot collide in the new key. The
    // drop comes last, once the rows are copied.
    return {u"ALTER TABLE "_s + table + u" RENAME TO old_"_s + table, DbSchema::createStatement(table),
        u"INSERT INTO "_s + table + u" (restaurant_id, "_s + columns + u") SELECT "_s + owner + u", "_s
            + columns + u" FROM old_"_s + table + u" AS o"_s,
        u"DROP TABLE old_"_s + table};
}

// The names of a table's columns as the list declares them, in order.
QString columnNames(const QString &table)
{
    for (const DbSchema::Table &t : DbSchema::tables()) {
        if (t.name != table)
            continue;
        // Only the first word of each spec is kept, so "id INTEGER, restaurant_id TEXT" becomes
        // "id, restaurant_id", which fits both halves of an INSERT ... SELECT.
        QStringList names;
        for (const QString &spec : t.columns.split(u',', Qt::SkipEmptyParts))
            names.append(spec.trimmed().section(u' ', 0, 0));
        return names.join(u", "_s);
    }
    // A wrong name stops a debug build here. Where asserts are off the empty text goes on into the
    // copying statement, which is then not valid SQL.
    Q_ASSERT_X(false, "columnNames", "unknown table");
    return {};
}

// A table that kept its rows by id alone, though each row names its
// restaurant, is rebuilt with the restaurant in its key; every row stays
// with the restaurant it names. The columns are named, so their order in
// the old table does not matter.
QStringList keyWithRestaurant(const QString &table)
{
    // The names come from the current list, so the old table must already have every listed column
    // when the step runs. If a later step adds a column and the list names it, this SELECT would
    // ask the old table for something it does not have yet. The fixed texts kPrinterColumns,
    // kCategoryColumns and kAccountColumns do not move with the list in that way.
    const QString columns = columnNames(table);
    // The same four moves as in keyByRestaurant, in the same order and for the same reason, but
    // restaurant_id is copied rather than worked out. ORDER BY rowid hands the rows over as they
    // were stored, so the new table numbers them in that order.
    return {u"ALTER TABLE "_s + table + u" RENAME TO old_"_s + table, DbSchema::createStatement(table),
        u"INSERT INTO "_s + table + u" ("_s + columns + u") SELECT "_s + columns + u" FROM old_"_s + table
            + u" ORDER BY rowid"_s,
        u"DROP TABLE old_"_s + table};
}

// Step 87 and indexStatements share this text, and IF NOT EXISTS lets the second of them pass. The
// two compared columns come first and sync_date last, so the newest mark of a restaurant and kind
// is found without a sort. Step 87 makes the index before its DELETE, whose inner select looks up
// the latest mark for the row at hand. Of marks 3, 5 and 6 with dates 100, 200 and 200, only 6
// stays: the higher id settles equal dates.
QString syncMarksIndex()
{
    return u"CREATE INDEX IF NOT EXISTS pos_sync_latest ON pos_sync (restaurant_id, sync_type, sync_date)"_s;
}

// The statements of each step, keyed by the version they lead to: s[54] takes a database from 53
// to 54. Databases still below a step will run it as it stands here, so a schema change belongs in
// a new step with a higher number. The order inside a step counts too: step 86 adds restaurant_id
// to the read marks, fills it while a notification's id alone still finds one row, and only then
// rebuilds pos_notification with the wider key.
QHash<int, QStringList> buildSteps()
{
    const QString restaurant = u"pos_restaurant"_s;
    const QString config = u"pos_config"_s;
    const QString order = u"pos_order"_s;
    const QString line = u"pos_order_item"_s;
    const QString menu = u"pos_menu"_s;
    const QString invoice = u"pos_invoice"_s;
    const QString client = u"pos_client"_s;
    const QString address = u"pos_client_address"_s;
    const QString category = u"pos_dictionary_category"_s;

    // Some steps create tables from the current list, while step 57 spells out the first form of
    // its table. The difference matters: steps 64 and 81 add columns to that table, which would
    // fail if it had them from the start. Before a new step adds a column to a table that an
    // earlier step builds from the list, the earlier step needs its columns written out in the
    // same way.
    QHash<int, QStringList> s;
    s[46] = add(restaurant, {u"dojo_enabled INTEGER"_s}) + add(invoice, {u"dojo_pay_id TEXT"_s})
        + QStringList {DbSchema::createStatement(u"pos_params"_s)};
    s[47] = add(line, {u"sent_to_print INTEGER"_s});
    // Rows already stored take 18 and 1 here instead of 0, the same values the list gives to new
    // rows. A default stands both in the step and in the list, and the two have to agree, or
    // upgraded and new databases would behave differently.
    s[48] = add(config, {u"menu_button_font_size INTEGER 18"_s, u"menu_show_price INTEGER 1"_s});
    s[49] = add(u"pos_reservation"_s, {u"group_id TEXT"_s});
    s[50] = add(client, {u"number TEXT"_s});
    s[51] = add(u"pos_receipt_config"_s, {u"tips_amounts INTEGER"_s});
    s[52] = add(client, {u"fiscal_regime TEXT"_s}) + add(order, {u"extended_invoice TEXT"_s});
    s[53] = add(config, {u"pass_print_receipt INTEGER"_s, u"forbid_waiter_pay INTEGER"_s});
    s[54] = add(order, {u"order_number INTEGER"_s});
    s[55] = add(config, {u"enabled_grouping INTEGER"_s}) + add(line, {u"grouping INTEGER"_s});
    s[56] = add(config, {u"menu_name_two_rows INTEGER"_s});
    // The option categories in their first form; later steps add the rest.
    s[57] = QStringList {createFrom(category,
                u"id INTEGER PRIMARY KEY, company_id TEXT, dtype INTEGER, name TEXT, "
                u"name_es TEXT, name_fr TEXT, name_eu TEXT, additions_limit INTEGER"_s)}
        + add(menu, {u"dictionary_category_id INTEGER"_s})
        + add(config, {u"use_option_categories INTEGER"_s});
    s[58] = add(order, {u"courier_type INTEGER"_s});
    s[59] = add(config, {u"kitchen_receipt_font_big INTEGER"_s});
    s[60] = add(config, {u"delivery_warnings INTEGER"_s});
    s[61] = add(config, {u"pass_change_waiter INTEGER"_s});
    // Lines stored before this step get the text of an empty JSON list rather than an empty
    // string, as new lines do by the list.
    s[62] = add(line, {u"promo_related TEXT '[]'"_s});
    s[63] = add(u"pos_promotion"_s, {u"exclude_for_promo TEXT"_s});
    s[64] = add(category, {u"additions_limit_min INTEGER"_s});
    s[65] = add(config, {u"kitchen_warnings INTEGER"_s});
    s[66] = add(restaurant, {u"enable_external_delivery INTEGER"_s, u"external_delivery_pos INTEGER"_s})
        + add(order, {u"external_system TEXT"_s});
    s[67] = add(invoice, {u"payment_name TEXT"_s});
    s[68] = add(address, {u"state TEXT"_s});
    // The street table is made from the current list, so it has its key of id and restaurant_id
    // from the start. Step 85 still rebuilds it, into the same shape and with the same rows. The
    // two coordinates of stored addresses become 0.
    s[69] = add(restaurant, {u"country TEXT"_s}) + add(address, {u"latitude REAL"_s, u"longitude REAL"_s})
        + QStringList {DbSchema::createStatement(u"pos_delivery_street_area"_s)};
    s[70] = add(menu, {u"multicomponent INTEGER"_s}) + add(line, {u"component_id TEXT"_s});
    s[71] = add(u"pos_delivery_config"_s, {u"city TEXT"_s});
    s[72] = add(restaurant, {u"enable_external_courier INTEGER"_s});
    s[73] = add(u"pos_user"_s, {u"stations TEXT '{}'"_s});
    s[74] = add(config, {u"kitchen_receipt_all_stations INTEGER"_s});
    s[75] = add(menu, {u"is_weight INTEGER"_s, u"is_custom_price INTEGER"_s})
        + add(line, {u"weight INTEGER"_s});
    s[76] = add(invoice, {u"change REAL"_s});
    s[77] = add(restaurant, {u"wait_lock_time INTEGER"_s});
    s[78] = add(config, {u"printer_disconnect_delay INTEGER 100"_s});
    s[79] = add(restaurant, {u"address TEXT"_s}) + add(order, {u"courier_date TEXT"_s});
    // The printer table gets its own key. The copy names its columns, so it
    // does not depend on their order in the old table, and keeps the old row
    // order, so the configurations are numbered 1, 2, ... as they were stored.
    s[80] = QStringList {u"ALTER TABLE pos_printer_config RENAME TO old_pos_printer_config"_s,
        DbSchema::createStatement(u"pos_printer_config"_s),
        u"INSERT INTO pos_printer_config (id, "_s + kPrinterColumns + u") SELECT NULL, "_s + kPrinterColumns
            + u" FROM old_pos_printer_config ORDER BY rowid"_s,
        u"DROP TABLE old_pos_printer_config"_s};
    // These columns end up last in their tables, although the list shows them among the other
    // names. Steps 84 and 85 rebuild all three tables and copy these columns by name, so this step
    // has to come before them.
    s[81] = add(menu,
                {u"name_it TEXT"_s, u"description_it TEXT"_s, u"name_pt TEXT"_s, u"description_pt TEXT"_s,
                    u"option_name_it TEXT"_s, u"option_name_pt TEXT"_s})
        + add(u"pos_menu_filter"_s, {u"name_it TEXT"_s, u"name_pt TEXT"_s})
        + add(category, {u"name_it TEXT"_s, u"name_pt TEXT"_s});
    s[82] = add(restaurant, {u"multicomponent_round_up INTEGER"_s});
    s[83] = add(config, {u"payment_warnings INTEGER"_s});
    // Two restaurants on one terminal may hold option categories and finance
    // accounts with the same ids.
    s[84] = keyByRestaurant(category, kCategoryColumns)
        + keyByRestaurant(u"pos_finance_account"_s, kAccountColumns);
    // Two restaurants on one terminal may hold any settings record with the
    // same id: a server numbers each restaurant's records as its own.
    for (const char16_t *table : {u"pos_area", u"pos_table", u"pos_payment_type", u"pos_order_type",
             u"pos_station", u"pos_menu_filter", u"pos_menu", u"pos_finance_category", u"pos_client",
             u"pos_client_group", u"pos_promotion", u"pos_loyalty_config", u"pos_delivery_config",
             u"pos_receipt_config", u"pos_config", u"pos_duration", u"pos_delivery_street_area"})
        s[85] += keyWithRestaurant(QString::fromUtf16(table));
    // The notifications too, and a waiter's read mark names the restaurant of
    // the notification it marks (each read mark so far marks the one
    // notification of its id).
    s[86] = add(u"pos_notification_read"_s, {u"restaurant_id TEXT"_s})
        + QStringList {u"UPDATE pos_notification_read SET restaurant_id = COALESCE((SELECT n.restaurant_id "
                       u"FROM "
                       u"pos_notification n WHERE n.id = pos_notification_read.notification_id), '')"_s}
        + keyWithRestaurant(u"pos_notification"_s);
    // The synchronisation marks: one row was added at every round that merged
    // something and none was ever removed, so each look-up of the latest mark
    // read them all. Each restaurant and kind keeps its latest mark only, and
    // the look-up finds it by the index.
    s[87] = QStringList {syncMarksIndex(),
        u"DELETE FROM pos_sync WHERE id <> (SELECT s.id FROM pos_sync AS s "
        u"WHERE s.restaurant_id IS pos_sync.restaurant_id AND s.sync_type IS pos_sync.sync_type "
        u"ORDER BY s.sync_date DESC, s.id DESC LIMIT 1)"_s};
    return s;
}

} // namespace

// Built at the first call and kept until the program ends, so callers may hold references into it.
// The column order here is that of a newly created table only; an upgraded one can hold the same
// columns in another order, so SQL must name its columns and not count on their places.
const QList<DbSchema::Table> &DbSchema::tables()
{
    // An entry identifies its rows in one of three ways. A PRIMARY KEY column allows one row per
    // id. A third text, "id, restaurant_id", lets two restaurants each hold a record with id 7.
    // With neither, as in pos_order_item, nothing stops two rows with the same id, and INSERT OR
    // REPLACE adds a row instead of replacing one; writers must find the existing row themselves,
    // which the indexes of indexStatements make quick.
    static const QList<Table> list {
        {u"pos_restaurant"_s,
            u"id TEXT PRIMARY KEY, company_id TEXT, uniq_name TEXT, name TEXT, "
            u"description TEXT, website TEXT, currency TEXT, file_pdf TEXT, file_logo TEXT, "
            u"tips TEXT '[]', tips_required INTEGER, pos_type INTEGER, integration INTEGER, "
            u"enable_card_payment INTEGER, timezone TEXT, enable_cash_payment INTEGER, "
            u"restaurant_opening_hours TEXT '{}', language TEXT, language_app TEXT, "
            u"service_charge REAL, acc_restaurant_bank_id INTEGER, "
            u"acc_restaurant_cash_id INTEGER, acc_restaurant_safe_id INTEGER, tax_id TEXT, "
            u"enable_tbai INTEGER, order_series TEXT, invoice_number INTEGER, "
            u"experimental TEXT, dojo_enabled INTEGER, enable_external_delivery INTEGER, "
            u"external_delivery_pos INTEGER, enable_external_courier INTEGER, country TEXT, "
            u"address TEXT, wait_lock_time INTEGER, multicomponent_round_up INTEGER"_s},
        {u"pos_area"_s, u"id TEXT, restaurant_id TEXT, code TEXT, num INTEGER, name TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_client_group"_s,
            u"id INTEGER, restaurant_id TEXT, name TEXT, description TEXT, "
            u"discount_type INTEGER, discount REAL"_s,
            u"id, restaurant_id"_s},
        {u"pos_menu"_s,
            u"id TEXT, restaurant_id TEXT, parent_id TEXT, plu TEXT, num INTEGER, "
            u"name TEXT, description TEXT, name_es TEXT, description_es TEXT, name_fr TEXT, "
            u"description_fr TEXT, name_eu TEXT, description_eu TEXT, name_it TEXT, "
            u"description_it TEXT, name_pt TEXT, description_pt TEXT, product_type INTEGER, "
            u"price REAL, disabled INTEGER, delivery INTEGER, allergens TEXT '[]', "
            u"exclude_loyalty INTEGER, with_option INTEGER, option_name TEXT, "
            u"option_name_es TEXT, option_name_fr TEXT, option_name_eu TEXT, "
            u"option_name_it TEXT, option_name_pt TEXT, is_option INTEGER, color TEXT, "
            u"file_pdf TEXT, is_pdf INTEGER, additions_limit INTEGER, is_product INTEGER, "
            u"tax_id TEXT, tax_data TEXT '[]', station_id INTEGER, filter_id INTEGER, "
            u"dictionary_category_id INTEGER, multicomponent INTEGER, is_weight INTEGER, "
            u"is_custom_price INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_menu_filter"_s,
            u"id INTEGER, restaurant_id TEXT, name TEXT, name_es TEXT, "
            u"name_fr TEXT, name_eu TEXT, name_it TEXT, name_pt TEXT, num INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_dictionary_category"_s,
            u"id INTEGER, restaurant_id TEXT, company_id TEXT, dtype INTEGER, name TEXT, name_es TEXT, "
            u"name_fr TEXT, name_eu TEXT, name_it TEXT, name_pt TEXT, additions_limit INTEGER, "
            u"additions_limit_min INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_order_type"_s,
            u"id INTEGER, restaurant_id TEXT, order_type INTEGER, name TEXT, "
            u"display_pos INTEGER, no_delete INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_station"_s,
            u"id INTEGER, restaurant_id TEXT, name TEXT, print INTEGER, "
            u"barmod INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_payment_type"_s,
            u"id INTEGER, restaurant_id TEXT, payment_method INTEGER, name TEXT, "
            u"fee REAL, display_pos INTEGER, no_delete INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_table"_s,
            u"id TEXT, restaurant_id TEXT, num INTEGER, name TEXT, code TEXT, "
            u"area_id TEXT, x INTEGER, y INTEGER, width INTEGER, height INTEGER, "
            u"enable_bar_mode INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_user"_s,
            u"id TEXT PRIMARY KEY, company_id TEXT, restaurant_ids TEXT, role_id INTEGER, "
            u"status INTEGER, name TEXT, email TEXT, email_confirmed INTEGER, phone TEXT, "
            u"pin TEXT, language TEXT, block_user INTEGER, courier_type INTEGER, "
            u"commentary TEXT, notification_config TEXT '[]', stations TEXT '{}', "
            u"sync_date INTEGER"_s},
        {u"pos_session"_s,
            u"id TEXT PRIMARY KEY, email TEXT, name TEXT, role_id INTEGER, token TEXT, "
            u"expires INTEGER, status INTEGER, language TEXT, created TEXT, sid TEXT, pin TEXT, "
            u"restaurant_id TEXT, device_id TEXT"_s},
        {u"pos_order"_s,
            u"id TEXT PRIMARY KEY, restaurant_id TEXT, table_id TEXT, user_id TEXT, "
            u"client_id TEXT, client_address_id INTEGER, client_address_sid TEXT, "
            u"courier_id TEXT, code TEXT, order_type INTEGER, status INTEGER, "
            u"status_kitchen INTEGER, close_reason INTEGER, split_type INTEGER, "
            u"split_person INTEGER, comment TEXT, payment_method INTEGER, guest_count INTEGER, "
            u"shift_id INTEGER, shift_lid TEXT, ready_to_pay INTEGER, ready_to_pay_date TEXT, "
            u"paid_bonus REAL, delivery_rate TEXT, delivery_price REAL, "
            u"delivery_base_price REAL, delivery_exclusive_tax REAL, delivery_date TEXT, "
            u"courier_date TEXT, promo_id TEXT, promo_bonus REAL, tbai_id TEXT, "
            u"tbai_qr_url TEXT, created TEXT, updated TEXT, printed TEXT, extended_tba INTEGER, "
            u"extended_invoice TEXT, receipt_email INTEGER, invoice_number TEXT, "
            u"order_number INTEGER, external_system TEXT, courier_type INTEGER, "
            u"sync_date INTEGER"_s},
        {u"pos_order_item"_s,
            u"id INTEGER, restaurant_id TEXT, local_id TEXT, order_id TEXT, "
            u"item_parent_id INTEGER, local_parent_id TEXT, price REAL, name TEXT, "
            u"quantity INTEGER, split INTEGER, parts TEXT '[]', inclusive_tax REAL, "
            u"exclusive_tax REAL, tax_data TEXT '[]', status INTEGER, status_kitchen INTEGER, "
            u"kitchen_start_date TEXT, kitchen_end_date TEXT, kitchen_feed INTEGER, "
            u"printed INTEGER, sent_to_print INTEGER, markup REAL, discount REAL, "
            u"discount_promo REAL, menu_id TEXT, menu_sub_id TEXT, promo_id INTEGER, "
            u"promo_bonus REAL, promo_related TEXT '[]', comment TEXT, grouping INTEGER, "
            u"component_id TEXT, weight INTEGER, created TEXT"_s},
        {u"pos_order_split"_s,
            u"id INTEGER, restaurant_id TEXT, local_id TEXT, order_id TEXT, person INTEGER, "
            u"item_id INTEGER, local_item_id TEXT, item_index INTEGER, created TEXT, "
            u"is_deleted INTEGER"_s},
        {u"pos_cash_shift"_s,
            u"id INTEGER, num INTEGER, restaurant_id TEXT, user_id TEXT, start_date TEXT, "
            u"end_date TEXT, is_open INTEGER, lid TEXT, start_of_shift REAL, end_of_shift REAL, "
            u"start_comm TEXT, end_comm TEXT, sync_date INTEGER"_s},
        {u"pos_client"_s,
            u"id TEXT, restaurant_id TEXT, restaurant_client_group_id INTEGER, "
            u"first_name TEXT, last_name TEXT, gender INTEGER, dob TEXT, email TEXT, "
            u"phone TEXT, bonus REAL, bonus_account REAL, comment TEXT, order_id TEXT, "
            u"tax_id TEXT, fiscal_name TEXT, fiscal_doc_type TEXT, fiscal_doc_number TEXT, "
            u"fiscal_address TEXT, fiscal_zip TEXT, fiscal_regime TEXT, number TEXT, "
            u"sync_date INTEGER"_s,
            u"id, restaurant_id"_s},
        {u"pos_client_address"_s,
            u"id INTEGER, sync_id TEXT, restaurant_id TEXT, client_id TEXT, delivery_rate TEXT, "
            u"address1 TEXT, address2 TEXT, zip TEXT, country TEXT, state TEXT, city TEXT, "
            u"comment TEXT, latitude REAL, longitude REAL, created TEXT, is_deleted INTEGER, "
            u"sync_date INTEGER"_s},
        {u"pos_sync"_s,
            u"id INTEGER PRIMARY KEY, sync_type INTEGER, restaurant_id TEXT, user_id TEXT, "
            u"sync_date INTEGER"_s},
        {u"pos_invoice"_s,
            u"id TEXT PRIMARY KEY, restaurant_id TEXT, table_id TEXT, order_id TEXT, "
            u"user_id TEXT, person INTEGER, code TEXT, tips REAL, payment_method INTEGER, "
            u"tx_id TEXT, payment_tx_id TEXT, amount REAL, change REAL, inclusive_tax REAL, "
            u"exclusive_tax REAL, status INTEGER, paid_date TEXT, created TEXT, updated TEXT, "
            u"dojo_pay_id TEXT, payment_name TEXT, sync_date INTEGER"_s},
        {u"pos_invoice_item"_s,
            u"id INTEGER, invoice_id TEXT, order_item_id INTEGER, local_id TEXT, "
            u"order_item_index INTEGER, plu TEXT, name TEXT, code TEXT, quantity INTEGER, "
            u"split INTEGER, price REAL, inclusive_tax REAL, exclusive_tax REAL, "
            u"tax_data TEXT '[]', discount_amount REAL, created TEXT"_s},
        {u"pos_delivery_config"_s,
            u"id TEXT, restaurant_id TEXT, active INTEGER, active_pickup INTEGER, "
            u"status_ready INTEGER, status_delivered INTEGER, print_receipt INTEGER, "
            u"rates TEXT '[]', tax_data TEXT, preparation_time INTEGER, city TEXT, "
            u"created TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_promotion"_s,
            u"id INTEGER, restaurant_id TEXT, name TEXT, promotion_start_date TEXT, "
            u"promotion_end_date TEXT, location_all INTEGER, add_cash_back INTEGER, "
            u"one_per_order INTEGER, automatically_apply INTEGER, condition_type INTEGER, "
            u"conditions TEXT '[]', day_mon INTEGER, day_tue INTEGER, day_wed INTEGER, "
            u"day_thu INTEGER, day_fri INTEGER, day_sat INTEGER, day_sun INTEGER, "
            u"promotion_times TEXT '[]', participants INTEGER, participants_group INTEGER, "
            u"customer_receive INTEGER, fixed_discount REAL, discount_percentage INTEGER, "
            u"reward_addition INTEGER, promotion_options TEXT '[]', number_of_products INTEGER, "
            u"rewards INTEGER, reward_value REAL, condition_take_out INTEGER, "
            u"condition_delivery INTEGER, exclude_for_promo TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_loyalty_config"_s,
            u"id TEXT, restaurant_id TEXT, max_percent REAL, "
            u"registration_bonus REAL, can_move_cash_back INTEGER, move_cash_back TEXT '[]', "
            u"can_move_discount INTEGER, move_discount TEXT '[]'"_s,
            u"id, restaurant_id"_s},
        {u"pos_receipt_config"_s,
            u"id TEXT, restaurant_id TEXT, print_auto INTEGER, "
            u"print_number INTEGER, print_comment INTEGER, print_client INTEGER, "
            u"print_wifi INTEGER, wifi_login TEXT, wifi_password TEXT, company_name TEXT, "
            u"print_address INTEGER, city TEXT, zip TEXT, address TEXT, phone TEXT, "
            u"language TEXT, tips_amounts INTEGER, created TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_config"_s,
            u"id TEXT, restaurant_id TEXT, show_floor_plan INTEGER, "
            u"show_guest_count INTEGER, quick_waiter_change INTEGER, round_whole INTEGER, "
            u"forbid_precheck INTEGER, forbid_waiter_pay INTEGER, duplicate_receipt INTEGER, "
            u"hide_clients_in_terminal INTEGER, uses_cash_shifts_closing INTEGER, "
            u"pass_remove_product INTEGER, pass_add_discount INTEGER, "
            u"pass_remove_promotion INTEGER, pass_make_report INTEGER, "
            u"pass_split_order INTEGER, pass_close_order INTEGER, pass_add_client INTEGER, "
            u"pass_print_receipt INTEGER, pass_change_waiter INTEGER, "
            u"show_full_name_on_pos_products_cards INTEGER, table_redirect INTEGER, "
            u"online_receipt INTEGER, kitchen_time INTEGER, menu_button_font_size INTEGER 18, "
            u"menu_show_price INTEGER 1, enabled_grouping INTEGER, menu_name_two_rows INTEGER, "
            u"use_option_categories INTEGER, kitchen_receipt_font_big INTEGER, "
            u"delivery_warnings INTEGER, kitchen_warnings INTEGER, "
            u"kitchen_receipt_all_stations INTEGER, printer_disconnect_delay INTEGER 100, "
            u"payment_warnings INTEGER, created TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_printer_config"_s,
            u"id INTEGER PRIMARY KEY, printer INTEGER, printer_type INTEGER, "
            u"printer_bluetooth_name TEXT, printer_bluetooth_address TEXT, "
            u"printer_bluetooth_type INTEGER, printer_bluetooth_out_type INTEGER, "
            u"printer_wifi TEXT, printer_wifi_port INTEGER, is_kitchen INTEGER, "
            u"stations TEXT '[]', paper_size INTEGER 2, open_cash_box INTEGER, details TEXT"_s},
        {u"pos_finance_account"_s,
            u"id INTEGER, restaurant_id TEXT, company_id TEXT, name TEXT, acc_type INTEGER, "
            u"currency TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_finance_category"_s,
            u"id INTEGER, restaurant_id TEXT, name TEXT, parent_id INTEGER, "
            u"allow_income INTEGER, allow_expense INTEGER, display_pos INTEGER, uniq_name TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_finance_transaction"_s,
            u"local_id TEXT, restaurant_id TEXT, user_id TEXT, tr_type INTEGER, "
            u"shift_tr_type INTEGER, shift_id INTEGER, shift_lid TEXT, tr_date TEXT, "
            u"account_from INTEGER, account_to INTEGER, sum_from REAL, sum_to REAL, "
            u"finance_category_id INTEGER, comment TEXT, created TEXT, sync_date INTEGER"_s},
        {u"pos_user_shift"_s,
            u"id INTEGER, lid TEXT, restaurant_id TEXT, user_id TEXT, start_date TEXT, "
            u"end_date TEXT, sync_date INTEGER"_s},
        {u"pos_reservation"_s,
            u"id INTEGER, local_id TEXT, group_id TEXT, restaurant_id TEXT, table_id TEXT, "
            u"user_id TEXT, client_id TEXT, name TEXT, phone TEXT, email TEXT, comment TEXT, "
            u"event_date TEXT, end_date TEXT, duration INTEGER, guest_count INTEGER, "
            u"status INTEGER, notice TEXT, is_deleted INTEGER, sync_date INTEGER"_s},
        {u"pos_duration"_s, u"id INTEGER, restaurant_id TEXT, value INTEGER"_s, u"id, restaurant_id"_s},
        {u"pos_notification"_s,
            u"id INTEGER, restaurant_id TEXT, type INTEGER, is_deleted INTEGER, "
            u"link_id TEXT, user_id TEXT, event_date TEXT"_s,
            u"id, restaurant_id"_s},
        {u"pos_notification_read"_s,
            u"notification_id INTEGER, user_id TEXT, read_date TEXT, restaurant_id TEXT"_s},
        {u"pos_params"_s, u"name TEXT PRIMARY KEY, restaurant_id TEXT, type INTEGER, value TEXT"_s},
        {u"pos_delivery_street_area"_s,
            u"id INTEGER, restaurant_id TEXT, area_id TEXT, area_name TEXT, "
            u"street TEXT"_s,
            u"id, restaurant_id"_s},
    };
    return list;
}

// Taken from the same list as create uses, in its order, so a table added there appears here
// without a change.
QStringList DbSchema::tableNames()
{
    QStringList names;
    for (const Table &table : tables())
        names.append(table.name);
    return names;
}

// Gives the table in its current form, whichever step asks for it. An unknown name trips the
// assert in debug builds; otherwise the result is an empty string that would end up among a step's
// statements, so the name must be one from the list, spelled exactly.
QString DbSchema::createStatement(const QString &table)
{
    for (const Table &t : tables()) {
        if (t.name == table)
            return createFrom(t.name, t.columns, t.key);
    }
    Q_ASSERT_X(false, "DbSchema::createStatement", "unknown table");
    return {};
}

// All steps are put together once, at the first call, and kept. A number without an entry gives an
// empty list, so upgrade moves on past it and a gap in the numbering goes unreported.
QStringList DbSchema::stepStatements(int step)
{
    static const QHash<int, QStringList> steps = buildSteps();
    return steps.value(step);
}

// These statements need fully upgraded tables: pos_reservation has group_id only from step 49 on,
// and pos_order_item has sent_to_print from step 47. Dropping a table in a rebuild drops its
// indexes as well, one more reason to run them after the steps. IF NOT EXISTS allows running the
// set again, but it goes by name alone: an index whose definition changes under its old name stays
// as it was in existing databases.
QStringList DbSchema::indexStatements()
{
    // Every column that the merge of the synchronisation answers, the upload
    // and the stores find rows by, in the tables without a key of their own
    // (or where the look-up is not by the key). Without them each look-up
    // reads the whole table, and the single worker serves nobody meanwhile.
    struct Index
    {
        // Plain UTF-16 literals let the array below be constexpr; they become QString only in the
        // loop.
        const char16_t *table;
        const char16_t *column;
    };
    // One index per column, as a row may be looked for by its id, its local id or its parent. A
    // primary key brings its own index, so the id of pos_invoice or pos_order is not listed.
    static constexpr Index kIndexes[] = {
        {u"pos_order_item", u"local_id"},
        {u"pos_order_item", u"id"},
        {u"pos_order_item", u"order_id"},
        {u"pos_order_split", u"local_id"},
        {u"pos_order_split", u"id"},
        {u"pos_order_split", u"order_id"},
        {u"pos_cash_shift", u"lid"},
        {u"pos_cash_shift", u"id"},
        {u"pos_user_shift", u"id"},
        {u"pos_user_shift", u"lid"},
        {u"pos_client_address", u"sync_id"},
        {u"pos_client_address", u"id"},
        {u"pos_client_address", u"client_id"},
        {u"pos_reservation", u"id"},
        {u"pos_reservation", u"local_id"},
        {u"pos_reservation", u"group_id"},
        {u"pos_invoice", u"order_id"},
        {u"pos_invoice_item", u"invoice_id"},
        {u"pos_finance_transaction", u"local_id"},
        {u"pos_notification_read", u"notification_id"},
    };
    // Two of the statements below carry a WHERE, so their indexes hold only the matching rows.
    // SQLite uses such an index only for a query whose own conditions imply that WHERE, so the
    // query must keep the same terms, such as IFNULL(printed, 0) = 0; changing one side alone
    // brings back the slow read. Rows come and go by themselves: an invoice with payment_method 2,
    // sync_date 1 and status 1 is in its index and leaves it when status becomes 2.
    QStringList statements;
    for (const Index &index : kIndexes) {
        const QString table = QString::fromUtf16(index.table);
        const QString column = QString::fromUtf16(index.column);
        // pos_order_item and local_id give the name pos_order_item_local_id. Index names must be
        // unique across the whole database, hence the table in front.
        statements.append(u"CREATE INDEX IF NOT EXISTS "_s + table + u'_' + column + u" ON "_s + table
            + u" ("_s + column + u')');
    }
    // The kitchen lines whose ticket was lost, released at every start: only
    // the few lines waiting for a ticket, not every line ever sold, so the
    // release reads nothing else. Its condition is the release's own.
    statements.append(u"CREATE INDEX IF NOT EXISTS pos_order_item_lost_ticket ON pos_order_item (order_id) "
                      "WHERE sent_to_print = 1 AND IFNULL(printed, 0) = 0"_s);
    // The latest synchronisation mark of a restaurant and kind, read at
    // every round.
    statements.append(syncMarksIndex());
    // The card payments the terminal is asked about every few seconds:
    // only the few unresolved ones. Its condition is the asking pass's own.
    statements.append(
        u"CREATE INDEX IF NOT EXISTS pos_invoice_card_unresolved ON pos_invoice (restaurant_id) "
        "WHERE payment_method = 2 AND sync_date = 1 AND status IN (0, 1)"_s);
    return statements;
}

// Makes the tables only; the indexes have to follow from indexStatements. Tables made here have
// the current shape at once, so the upgrade steps must not be run on them: most would add a column
// that is already there.
void DbSchema::create(DbConnection &db)
{
    for (const Table &table : tables())
        db.exec(createFrom(table.name, table.columns, table.key));
}

// Runs the steps after oldVersion up to newVersion, never past kVersion. The rising order is
// essential, as steps build on one another: step 57 creates the category table that steps 64, 81
// and 84 change. Going from 80 to 84 runs 81, 82, 83 and 84. A database older than kFirstStep
// starts at kFirstStep, so its tables must already have what that step expects.
void DbSchema::upgrade(DbConnection &db, int oldVersion, int newVersion)
{
    for (int step = kFirstStep; step <= newVersion && step <= kVersion; ++step) {
        // A step that oldVersion already covers is passed over, except the target itself, which
        // runs whatever oldVersion says. Call this only for a real rise in version, as most steps
        // cannot be repeated.
        if (newVersion != step && oldVersion >= step)
            continue;
        // No transaction is opened here, though a rebuild's rename, create, copy and drop belong
        // together. Whether a failure halfway leaves an old_ table behind or undoes the whole step
        // depends on the transaction the caller holds.
        for (const QString &statement : stepStatements(step))
            db.exec(statement);
    }
}

} // namespace quelby
