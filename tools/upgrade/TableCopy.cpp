// TableCopy.cpp - the shared copy of one table: statement forms, insert loop and date pass.
#include "tools/upgrade/TableCopy.h"

#include <cctype>

#include "cms/core/Schema.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace tools::upgrade {

using platform::com::ComError;
using platform::com::Variant;
using platform::com::VarType;

namespace {

// Copies one table from the old database to the new one by writing an insert statement for each
// source row. copyTable empties the target, then has insertStatement build each row's text, with
// valueText turning every field into an SQL literal according to its form and the kind of the
// target column. Date columns are left out of the inserts; copyDates fills them afterwards through
// two recordsets read side by side. The caller's sqlText is set to each statement before it runs,
// so after a failed statement it shows which one it was.
bool isWholeNumber(std::string_view text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Refuses the empty text and a lone minus sign.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool isNumber(std::string_view text) {
    if (isWholeNumber(text)) return true;
    // A fractional number as the text form writes it: digits, one point, digits.
    const auto point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == text.size()) return false;
    // "-3.25" splits into "-3" and "25" and passes. The last test is needed because isWholeNumber
    // accepts a leading minus, which would let "3.-5" through.
    return isWholeNumber(text.substr(0, point)) && isWholeNumber(text.substr(point + 1)) && text[point + 1] != '-';
}

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Columns of these kinds get bare number literals even when their form is a text form; other kinds
// get quoted text.
bool isNumberKind(vorpix::ColumnKind kind) {
    using K = vorpix::ColumnKind;
    return kind == K::Id || kind == K::Short || kind == K::Flag || kind == K::Integer || kind == K::LoginId;
}

ComError typeMismatch() { return ComError(13, "Type mismatch"); }

}  // namespace

// Doubles each single quote, so O'Brien becomes O''Brien. The enclosing quotes are added by
// valueText.
std::string sqlQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string valueText(ValueForm form, const Variant& value, bool numberColumn) {
    switch (form) {
        case ValueForm::n: {
            const std::string text = platform::vb::CStr(value);  // a NULL raises 94
            // A Boolean must be caught before the number test, since its text form is a word and
            // not digits.
            if (value.type() == VarType::Boolean) return value.asBool() ? "1" : "0";
            if (!isNumber(text)) throw typeMismatch();
            return text;
        }
        case ValueForm::t:
        case ValueForm::u:
        case ValueForm::s: {
            const std::string text = platform::vb::TextOf(value);  // a NULL reads as the empty text
            // Old text fields may feed number columns: " 12 " is written as 12, a blank or NULL as
            // 0, and "abc" raises the type mismatch.
            if (numberColumn) {
                const std::string number = trimmed(text);
                if (number.empty()) return "0";
                if (!isNumber(number)) throw typeMismatch();
                return number;
            }
            // The N prefix marks a Unicode literal; without it SQL Server would convert the text
            // to the database's code page and lose characters outside it.
            return std::string(form == ValueForm::u ? "N'" : "'") + sqlQuote(text) + "'";
        }
        // insertStatement deals with both forms before it calls here, so neither has a literal to
        // return.
        case ValueForm::d:
        case ValueForm::constant:
            break;
    }
    return {};
}

std::string insertStatement(const TableCopy& copy, const std::function<Variant(const std::string&)>& field) {
    const vorpix::SchemaTable* schema = vorpix::Schema::table(copy.table);
    std::string names, values;
    for (const CopyColumn& c : copy.columns) {
        if (c.form == ValueForm::d) continue;
        std::string value;
        if (c.form == ValueForm::constant) {
            value = c.constant;
        } else {
            // The kind is looked up by the target's column name, while the value is read by the
            // source's. A table or column unknown to the schema counts as not numeric.
            const vorpix::SchemaColumn* target = schema ? schema->column(c.name) : nullptr;
            value = valueText(c.form, field(c.sourceName()), target && isNumberKind(target->kind));
        }
        if (!names.empty()) {
            names += ", ";
            values += ",";
        }
        names += c.name;
        values += value;
    }
    return "insert into " + copy.table + " (" + names + ") values (" + values + ")";
}

namespace {

void copyDates(const TableCopy& copy, const std::shared_ptr<platform::ado::Connection>& source,
               const std::shared_ptr<platform::ado::Connection>& target, std::string& sqlText) {
    using namespace platform::ado;
    // One statement serves both sides, so their rows come in the same key order.
    sqlText = "select * from " + copy.table + " order by " + copy.dateKey;
    Recordset from;
    from.Open(sqlText, source, CursorType::ForwardOnly, LockType::ReadOnly, CommandType::Text);
    Recordset to;
    to.Open(sqlText, target, CursorType::Dynamic, LockType::Pessimistic, CommandType::Text);
    while (!from.Eof()) {
        // The two sides hold the same keys, read in the same order; a target that lost or gained
        // a row since the inserts would pair the wrong rows, so the keys are checked.
        if (to.Eof() || platform::vb::CStr(to[copy.dateKey].Value()) != platform::vb::CStr(from[copy.dateKey].Value()))
            throw ComError(3021, "The rows of the 3.1 table do not match those copied from the 3.0 table.");
        // Dates pass as values and not as text, so no date format comes into play.
        for (const CopyColumn& c : copy.columns)
            if (c.form == ValueForm::d) to[c.name] = from[c.sourceName()].Value();
        to.Update();
        from.MoveNext();
        to.MoveNext();
    }
    to.Close();
    from.Close();
}

}  // namespace

void copyTable(const TableCopy& copy, const std::shared_ptr<platform::ado::Connection>& source,
               const std::shared_ptr<platform::ado::Connection>& target, std::string& sqlText) {
    using namespace platform::ado;
    // Emptying the table first lets a repeated run insert the same ids again.
    sqlText = "delete from " + copy.table;
    target->Execute(sqlText);
    // SQL Server allows this switch for one table at a time in a session, so it must be off again
    // before the next table's turn.
    if (copy.identityInsert) {
        sqlText = "set identity_insert " + copy.table + " on";
        target->Execute(sqlText);
    }
    try {
        Recordset rows;
        rows.Open(copy.table, source, CursorType::ForwardOnly, LockType::ReadOnly, CommandType::Table);
        while (!rows.Eof()) {
            sqlText = insertStatement(copy, [&](const std::string& name) { return rows[name].Value(); });
            target->Execute(sqlText);
            rows.MoveNext();
        }
        rows.Close();
    } catch (...) {
        // The rows copied before the failure keep their ids; switching the insert off moves the
        // table's numbering past them, so a row added before the next run cannot take one of them.
        if (copy.identityInsert) {
            try {
                // The statement is not put into sqlText, which still has to show the caller where
                // the first failure happened.
                target->Execute("set identity_insert " + copy.table + " off");
            } catch (const ComError&) {
                // The first failure is the one reported.
            }
        }
        throw;
    }
    if (copy.identityInsert) {
        sqlText = "set identity_insert " + copy.table + " off";
        target->Execute(sqlText);
    }
    // Runs last because it updates rows that the inserts must already have created.
    if (copy.hasDatePass()) copyDates(copy, source, target, sqlText);
}

}  // namespace tools::upgrade
