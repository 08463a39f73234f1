// Recordset.cpp - rows read forward from the engine or held in memory, and writes by row key.
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/ado/AdoError.h"
#include "platform/ado/DateText.h"
#include "platform/ado/Driver.h"
#include "platform/ado/HashedText.h"
#include "platform/ado/KeptReads.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/com/NoCase.h"

namespace platform::ado {

namespace {
constexpr std::string_view kRecordsetSource = "ado.Recordset";

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
}  // namespace

struct Recordset::Impl {
    enum class Mode { Forward, Dynamic, Update, Append };

    std::shared_ptr<Connection> ownConnection;  // opened from a connection text
    std::shared_ptr<detail::Driver> driver;
    Mode mode = Mode::Forward;

    // Every result column, hidden ones included: shared with the rows' statement or kept answer.
    std::shared_ptr<const std::vector<detail::ColumnInfo>> columnsHeld;
    const std::vector<detail::ColumnInfo>& columns() const { return *columnsHeld; }
    // Field index -> column index where some columns are hidden (the row key); none where every
    // column is a field, as in most reads.
    std::vector<std::size_t> visible;
    std::size_t fields = 0;
    std::size_t column(std::size_t field) const { return visible.empty() ? field : visible[field]; }
    std::optional<std::size_t> keyColumn;
    detail::SelectShape shape;

    // Forward-only: the engine's cursor and the values of the current row read so far (made at
    // the first value asked of rows that do not hold their values); or a kept answer walked in
    // place, with the arena it lies in (which outlives it).
    std::unique_ptr<detail::Rows> rows;
    std::shared_ptr<detail::KeptReads::Arena> keptArena;
    std::shared_ptr<const detail::KeptReads::Result> kept;
    bool atEnd = false;
    std::uint64_t rowNumber = 0;  // 1 on the first row
    mutable std::vector<com::Variant> cache;
    mutable std::vector<std::uint64_t> cachedAt;

    // The other modes: every row in memory.
    std::vector<std::vector<com::Variant>> data;
    long pos = 0;

    // A row being added or changed.
    bool adding = false, editing = false;
    std::vector<com::Variant> edit;
    std::vector<bool> changed;

    bool materialised() const { return mode != Mode::Forward; }
    bool updatable() const { return mode == Mode::Update || mode == Mode::Append; }
    bool pending() const { return adding || editing; }
    bool onRow() const {
        if (adding) return true;
        if (!materialised()) return !atEnd && rowNumber > 0;
        return pos >= 0 && pos < static_cast<long>(data.size());
    }

    void setColumns(std::shared_ptr<const std::vector<detail::ColumnInfo>> cols) {
        columnsHeld = std::move(cols);
        const auto& columns = *columnsHeld;
        // Told by its length first: a read of a few dozen columns is opened on every view.
        auto isKey = [](const std::string& name) {
            return name.size() == kRowKeyColumn.size() && com::iequals(name, kRowKeyColumn);
        };
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (isKey(columns[i].name)) keyColumn = i;  // the last one is the key this recordset added
        fields = columns.size();
        if (!keyColumn) return;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!isKey(columns[i].name)) visible.push_back(i);
        fields = visible.size();
    }

    void advance() {
        if (kept)
            atEnd = !(kept->width() > 0 && rowNumber < kept->rowCount());  // rowNumber: the row before
        else
            atEnd = !rows->next();
        ++rowNumber;
    }

    std::vector<com::Variant> currentRow(detail::Rows& r) const {
        std::vector<com::Variant> row;
        row.reserve(columns().size());
        for (std::size_t c = 0; c < columns().size(); ++c) row.push_back(r.value(c));
        return row;
    }

    // Whether a column has the name without regard to case: the length and the first letter
    // tell most columns apart at one look (letters differing in case differ in one bit), and
    // code mostly spells a name as its query does, so bytes are compared as they are first.
    static bool named(const std::string& column, std::string_view name) {
        const std::size_t n = name.size();
        if (column.size() != n) return false;
        if (n == 0) return true;
        if (((column[0] ^ name[0]) & ~0x20) != 0) return false;
        std::size_t i = 0;
        while (i < n && column[i] == name[i]) ++i;
        return i == n || com::iequals(std::string_view(column).substr(i), name.substr(i));
    }

    // Fields found by a look through them all; a bit per field (the first 64). A field found so
    // is the first of its name, so another spelling equal to it without regard to case finds
    // that field too, and a look at it alone is enough.
    mutable std::uint64_t found = 0;
    mutable std::size_t lastField = 0;

    std::size_t fieldIndex(std::string_view name) const {
        // Fields are asked in the same order on every row: the one after the last found, then
        // the last one again.
        const detail::ColumnInfo* cols = columns().data();
        for (std::size_t p : {lastField + 1, lastField}) {
            if (p >= fields || p >= 64 || !(found >> p & 1)) continue;
            if (named(cols[column(p)].name, name)) {
                lastField = p;
                return p;
            }
        }
        // Where the name was found before in these columns, by a recordset read before: the
        // statement's description is shared by every answer of a kept statement or a batch.
        FoundNames& memo = foundNames();
        const std::size_t set = foundSet(name);
        if (const FoundName* was = memo.find(set, [&](const FoundName& f) {
                return f.columns == columnsHeld && f.field < fields && named(cols[column(f.field)].name, name);
            }))
            return foundAt(was->field);
        // The fields in order, so the first of equal names wins. A recordset has a few dozen
        // fields at most and each name is looked for once, so no index of names is made for
        // every recordset opened.
        std::size_t field = 0;
        if (visible.empty())
            while (field < fields && !named(cols[field].name, name)) ++field;
        else
            while (field < fields && !named(cols[visible[field]].name, name)) ++field;
        if (field == fields) raiseAdoError(adoerr::kItemNotFound, kRecordsetSource, name);
        FoundName& room = memo.room(set);  // the one of the two used longer ago
        room.columns = columnsHeld;
        room.field = field;
        return foundAt(field);
    }
    std::size_t foundAt(std::size_t field) const {
        if (field < 64) found |= std::uint64_t{1} << field;
        lastField = field;
        return field;
    }

    // The field a name was found at in a description, for the recordsets read after on the same
    // description: by the description and where the name lies (the callers name their fields
    // in literals), checked at each use. A name found at a field is the first of every spelling
    // equal to it without regard to case, so a field whose column bears the name asked is the
    // one to answer. The description is held, so that no other takes its address meanwhile.
    struct FoundName {
        std::shared_ptr<const std::vector<detail::ColumnInfo>> columns;
        std::size_t field = 0;
    };
    // Two places for each set, so that the names of a view's few hundred fields seldom push
    // each other out.
    static constexpr std::size_t kFoundSets = 256;  // the top eight bits of a product pick one
    using FoundNames = detail::TwoWaySets<FoundName, kFoundSets>;
    static FoundNames& foundNames() {
        thread_local FoundNames names;
        return names;
    }
    // Every bit of both addresses counts (descriptions lie close together, and differ only in
    // their middle bits): the set is the top of a product of them all.
    std::size_t foundSet(std::string_view name) const {
        const std::uint64_t at = (reinterpret_cast<std::uintptr_t>(columnsHeld.get()) * 0x9e3779b97f4a7c15ULL) ^
                                 reinterpret_cast<std::uintptr_t>(name.data()) ^ name.size();
        return static_cast<std::size_t>((at * 0xd6e8feb86659fd93ULL) >> 56);
    }

    const com::Variant& value(std::size_t field) const {
        std::size_t c = column(field);
        // A kept answer walked in place, the most of a view's values: read-only, so nothing pending.
        if (kept) {
            if (atEnd || rowNumber == 0) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
            return kept->value(static_cast<std::size_t>(rowNumber - 1), c);  // not copied
        }
        if (pending()) return edit[c];
        if (!onRow()) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
        if (materialised()) return data[static_cast<std::size_t>(pos)][c];
        if (const com::Variant* held = rows->held(c)) return *held;  // a kept answer's value, not copied
        if (cache.empty()) {
            cache.resize(columns().size());
            cachedAt.assign(columns().size(), 0);
        }
        if (cachedAt[c] != rowNumber) {
            // The value is made in its place: no temporary to move and destroy on every row.
            std::destroy_at(&cache[c]);
            try {
                ::new (&cache[c]) com::Variant(rows->value(c));
            } catch (...) {
                ::new (&cache[c]) com::Variant();
                throw;
            }
            cachedAt[c] = rowNumber;
        }
        return cache[c];
    }

    void setValue(std::size_t field, const com::Variant& v) {
        if (!updatable()) raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "the recordset is read-only");
        if (v.isArray() || v.isObject())
            raiseAdoError(adoerr::kDataConversion, "ado.Field", v.typeName() + " cannot be stored in a column");
        if (!pending()) {
            if (!onRow()) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
            edit = data[static_cast<std::size_t>(pos)];
            changed.assign(columns().size(), false);
            editing = true;
        }
        std::size_t c = column(field);
        edit[c] = v.isEmpty() ? com::Variant(com::Null) : v;
        changed[c] = true;
    }

    // The row with this key, read again through the recordset's own select list.
    std::vector<com::Variant> reread(const com::Variant& key) {
        std::string k = shape.qualifier + "." + std::string(driver->rowKey());
        std::string sql = "SELECT " + shape.selectList + ", " + k + " AS " + std::string(kRowKeyColumn) + " FROM " +
                          shape.fromItem + " WHERE " + k + " = " + driver->placeholder(1);
        auto r = driver->query(sql, {key});
        if (!r->next() || r->columns().size() != columns().size())
            raiseEngineError(engineName(driver->engine()), "the row written could not be read back");
        return currentRow(*r);
    }

    void update() {
        if (!pending()) return;
        if (!shape.keyed || !keyColumn)
            raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "only a read of one table can be updated");
        detail::Params params;
        std::string sql;
        if (adding) {
            std::string names, marks;
            for (std::size_t c = 0; c < columns().size(); ++c) {
                if (!changed[c]) continue;
                params.push_back(edit[c]);
                names += (names.empty() ? "" : ", ") + quoteName(columns()[c].name);
                marks += (marks.empty() ? "" : ", ") + driver->placeholder(static_cast<int>(params.size()));
            }
            sql = "INSERT INTO " + shape.table +
                  (params.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
            com::Variant key = driver->insertReturningKey(sql, params);
            data.push_back(reread(key));
            pos = static_cast<long>(data.size()) - 1;
        } else {
            std::string sets;
            for (std::size_t c = 0; c < columns().size(); ++c) {
                if (!changed[c]) continue;
                params.push_back(edit[c]);
                sets += (sets.empty() ? "" : ", ") + quoteName(columns()[c].name) + " = " +
                        driver->placeholder(static_cast<int>(params.size()));
            }
            if (!params.empty()) {
                com::Variant key = data[static_cast<std::size_t>(pos)][*keyColumn];
                params.push_back(key);
                sql = "UPDATE " + shape.table + " SET " + sets + " WHERE " + std::string(driver->rowKey()) + " = " +
                      driver->placeholder(static_cast<int>(params.size()));
                driver->execute(sql, params);
                data[static_cast<std::size_t>(pos)] = reread(key);
            }
        }
        cancel();
    }

    void cancel() {
        adding = editing = false;
        edit.clear();
        changed.clear();
    }
};

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

Recordset::Impl& Recordset::impl() const {
    if (!impl_) raiseAdoError(adoerr::kObjectClosed, kRecordsetSource);
    return *impl_;
}

void Recordset::Open(std::string_view source, const com::Variant& activeConnection, CursorType cursor, LockType lock,
                     CommandType command) {
    if (impl_) raiseAdoError(adoerr::kObjectOpen, kRecordsetSource);
    auto conn = connectionFrom(activeConnection);
    Open(source, conn, cursor, lock, command);
    if (activeConnection.isString()) impl_->ownConnection = std::move(conn);
}

void Recordset::Open(std::string_view source, const std::shared_ptr<Connection>& connection, CursorType cursor,
                     LockType lock, CommandType command) {
    open(source, connection, nullptr, cursor, lock, command);
}

void Recordset::Open(std::string_view source, const std::shared_ptr<Connection>& connection,
                     const std::vector<com::Variant>& values, CursorType cursor, LockType lock) {
    open(source, connection, &values, cursor, lock, CommandType::Text);
}

namespace {
// The key a read with values is kept by: its text, then each value's type and bytes (so that no
// two reads with different values share one).
std::string keptKey(std::string_view source, const std::vector<com::Variant>& values) {
    std::string key(source);
    for (const auto& v : values) {
        key.push_back('\0');
        key.push_back(static_cast<char>('A' + static_cast<int>(v.type())));
        std::string text;
        switch (v.type()) {
        case com::VarType::Array: text = keptKey("", v.asArray()); break;
        case com::VarType::Bytes: text.assign(v.asBytes().begin(), v.asBytes().end()); break;
        case com::VarType::String: text = v.asString(); break;
        case com::VarType::Boolean: text = v.asBool() ? "1" : "0"; break;
        case com::VarType::Integer: text = std::to_string(v.asInteger()); break;
        case com::VarType::Long: text = std::to_string(v.asLong()); break;
        case com::VarType::Double: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
            text = buf;
            break;
        }
        case com::VarType::Date: text = detail::dateToText(v.asDate()); break;
        default: break;  // Empty and Null are told by their type; objects are refused when bound
        }
        key += std::to_string(text.size());
        key.push_back(':');
        key += text;
    }
    return key;
}
}  // namespace

void Recordset::open(std::string_view source, const std::shared_ptr<Connection>& connection,
                     const std::vector<com::Variant>* values, CursorType cursor, LockType lock, CommandType command) {
    if (impl_) raiseAdoError(adoerr::kObjectOpen, kRecordsetSource);
    if (!connection) raiseAdoError(adoerr::kInvalidArgument, kRecordsetSource, "no connection");
    auto rs = std::make_unique<Impl>();
    rs->driver = connection->driver();
    // The text is hashed once, for the reads kept and the texts adjusted; a read with values is
    // kept by its text and values together.
    const detail::HashedText text(command == CommandType::Text ? source : std::string_view());
    const detail::Params none;
    const detail::Params& params = values ? *values : none;
    const std::string withValues = values && !values->empty() ? keptKey(source, *values) : std::string();
    const detail::HashedText keptText = withValues.empty() ? text : detail::HashedText(withValues);
    auto adjusted = [&]() -> std::shared_ptr<const std::string> {
        // A table name is pasted into SQL text, so it must be a plain name.
        if (command == CommandType::Table) {
            if (!detail::isPlainName(source)) raiseAdoError(adoerr::kInvalidArgument, kRecordsetSource, "not a table name");
            return std::make_shared<const std::string>("SELECT * FROM " + std::string(source));
        }
        auto query = detail::adjustedQuery(text, rs->driver->engine());
        if (!query) raiseAdoError(adoerr::kInvalidArgument, kRecordsetSource, "a recordset reads one query");
        return query;
    };
    detail::KeptReads* kept = connection->keptReads();
    if (lock == LockType::Pessimistic) {
        std::string sql = *adjusted();
        rs->shape = detail::analyseSelect(sql);
        if (rs->shape.keyed) sql = detail::withRowKey(sql, rs->shape, rs->driver->rowKey());
        rs->mode = command == CommandType::Table ? Impl::Mode::Append : Impl::Mode::Update;
        if (rs->mode == Impl::Mode::Append) sql += " WHERE 1 = 0";
        if (kept) kept->stop();  // it may write, or read what a write would change
        rs->rows = rs->driver->query(sql, params);
    } else {
        rs->mode = cursor == CursorType::Dynamic ? Impl::Mode::Dynamic : Impl::Mode::Forward;
        // A read is kept under the text the caller wrote: asked again, it needs no adjusting either.
        if (kept && command == CommandType::Text && detail::KeptReads::keepable(source)) {
            auto ask = [&] { return rs->driver->query(*adjusted(), params); };
            if (rs->mode == Impl::Mode::Forward && !kept->stopped()) {
                // Walked where it is kept, without rows of its own.
                rs->kept = kept->result(keptText, ask);
                rs->keptArena = kept->arena();
            } else {
                rs->rows = kept->rows(keptText, ask);
            }
        } else {
            if (kept) kept->stop();
            rs->rows = rs->driver->query(*adjusted(), params);
        }
    }
    rs->setColumns(rs->kept ? rs->kept->columns : rs->rows->sharedColumns());
    if (rs->mode == Impl::Mode::Forward) {
        rs->advance();
    } else {
        while (rs->rows->next()) rs->data.push_back(rs->currentRow(*rs->rows));
        rs->rows.reset();
    }
    impl_ = std::move(rs);
}

void Recordset::Close() { impl_.reset(); }

bool Recordset::Eof() const {
    auto& rs = impl();
    if (rs.adding) return false;
    if (!rs.materialised()) return rs.atEnd;
    return rs.data.empty() || rs.pos >= static_cast<long>(rs.data.size());
}

bool Recordset::Bof() const {
    auto& rs = impl();
    if (rs.adding) return false;
    if (!rs.materialised()) return rs.atEnd && rs.rowNumber <= 1;
    return rs.data.empty() || rs.pos < 0;
}

std::int32_t Recordset::RecordCount() const {
    auto& rs = impl();
    return rs.materialised() ? static_cast<std::int32_t>(rs.data.size()) : -1;
}

void Recordset::MoveFirst() {
    auto& rs = impl();
    rs.update();
    if (!rs.materialised()) {
        if (rs.rowNumber > 1) raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "a forward-only read cannot move back");
        return;
    }
    rs.pos = 0;
}

void Recordset::MoveNext() {
    auto& rs = impl();
    rs.update();
    if (!rs.materialised()) {
        if (rs.atEnd) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
        rs.advance();
        return;
    }
    if (rs.pos >= static_cast<long>(rs.data.size())) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
    ++rs.pos;
}

void Recordset::MovePrevious() {
    auto& rs = impl();
    if (!rs.materialised()) raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "a forward-only read cannot move back");
    rs.update();
    if (rs.pos < 0 || rs.data.empty()) raiseAdoError(adoerr::kNoCurrentRecord, kRecordsetSource);
    --rs.pos;
}

void Recordset::MoveLast() {
    auto& rs = impl();
    if (!rs.materialised()) raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "a forward-only read cannot move last");
    rs.update();
    rs.pos = rs.data.empty() ? 0 : static_cast<long>(rs.data.size()) - 1;
}

Field Recordset::operator[](std::string_view name) const { return Fields(name); }

Field Recordset::Fields(std::string_view name) const {
    auto& rs = impl();
    return Field(&rs, rs.fieldIndex(name));
}

Field Recordset::Fields(std::size_t index) const {
    auto& rs = impl();
    if (index >= rs.fields) raiseAdoError(adoerr::kItemNotFound, kRecordsetSource, std::to_string(index));
    return Field(&rs, index);
}

std::size_t Recordset::FieldCount() const { return impl().fields; }

void Recordset::AddNew() {
    auto& rs = impl();
    if (!rs.updatable()) raiseAdoError(adoerr::kNotSupported, kRecordsetSource, "the recordset is read-only");
    rs.update();
    rs.edit.assign(rs.columns().size(), com::Variant());
    rs.changed.assign(rs.columns().size(), false);
    rs.adding = true;
}

void Recordset::Update() { impl().update(); }

void Recordset::CancelUpdate() { impl().cancel(); }

const std::string& Field::Name() const { return rs_->columns()[rs_->column(index_)].name; }
const com::Variant& Field::Value() const { return rs_->value(index_); }
void Field::SetValue(const com::Variant& value) { rs_->setValue(index_, value); }

}  // namespace platform::ado
