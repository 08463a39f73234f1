// KeptReads.cpp - reading a query's rows whole and walking them again.
#include "platform/ado/KeptReads.h"

#include "platform/com/NoCase.h"

namespace platform::ado::detail {

namespace {
class ReplayedRows : public Rows {
public:
    explicit ReplayedRows(std::shared_ptr<const KeptReads::Result> result) : result_(std::move(result)) {}
    const std::vector<ColumnInfo>& columns() const override { return *result_->columns; }
    std::shared_ptr<const std::vector<ColumnInfo>> sharedColumns() const override { return result_->columns; }
    bool next() override {
        if (started_) ++row_;
        started_ = true;
        return result_->width() > 0 && row_ < result_->rowCount();
    }
    com::Variant value(std::size_t column) const override { return result_->value(row_, column); }
    const com::Variant* held(std::size_t column) const override { return &result_->value(row_, column); }

private:
    std::shared_ptr<const KeptReads::Result> result_;
    std::size_t row_ = 0;
    bool started_ = false;
};
}  // namespace

bool KeptReads::keepable(std::string_view sql) {
    // The blanks and letters of SQL are ASCII: no call to the locale's tables for them.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t i = 0;
    while (i < sql.size() && blank(sql[i])) ++i;
    static constexpr std::string_view kSelect = "select";
    if (sql.size() - i <= kSelect.size()) return false;
    for (std::size_t k = 0; k < kSelect.size(); ++k)
        if (com::asciiLower(sql[i + k]) != kSelect[k]) return false;
    return blank(sql[i + kSelect.size()]);
}

void KeptReads::keep(TextKey sql, std::shared_ptr<const Result> result) {
    if (!stopped_) kept_.try_emplace(std::move(sql), Kept{std::move(result), nullptr});
}

void KeptReads::keepError(TextKey sql, std::exception_ptr error) {
    if (!stopped_) kept_.emplace(std::move(sql), Kept{nullptr, std::move(error)});
}

std::shared_ptr<const KeptReads::Result> KeptReads::readWhole(Rows& rows) {
    auto result = std::make_shared<Result>();
    result->columns = rows.sharedColumns();
    const std::size_t width = result->width();
    result->values.reserve(width * 4);  // most reads answer a row or a few: no growing for them
    while (rows.next())
        for (std::size_t c = 0; c < width; ++c) result->values.push_back(rows.value(c));
    return result;
}

std::unique_ptr<Rows> KeptReads::replay(std::shared_ptr<const Result> result) {
    return std::make_unique<ReplayedRows>(std::move(result));
}

}  // namespace platform::ado::detail
