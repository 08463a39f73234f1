// Driver.cpp - the value kinds both drivers share, and reads run one after another.
#include "platform/ado/Driver.h"

namespace platform::ado::detail {

com::Variant integerValue(std::int64_t v, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Boolean: return com::Variant(v != 0);
    case ColumnKind::Short:
        // A short column holding a wider value gives it whole; the reader's conversion decides.
        if (v >= -32768 && v <= 32767) return com::Variant(static_cast<std::int16_t>(v));
        return com::Variant(v);
    default: return com::Variant(v);
    }
}

void Rows::appendRest(std::pmr::vector<com::Variant>& out) {
    const std::size_t width = columns().size();
    while (next())
        for (std::size_t c = 0; c < width; ++c) out.push_back(value(c));
}

std::vector<Answer> Driver::queryTogether(const std::vector<std::string>& sqls) {
    std::vector<Answer> answers(sqls.size());
    for (std::size_t i = 0; i < sqls.size(); ++i) {
        try {
            answers[i].rows = query(sqls[i]);
        } catch (...) {
            answers[i].error = std::current_exception();
        }
    }
    return answers;
}

}  // namespace platform::ado::detail
