// Catalog.cpp - reading files into the catalog and keeping their entries current.
#include "platform/search/Catalog.h"

#include <xapian.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "platform/com/ComError.h"
#include "platform/search/CatalogTerms.h"
#include "platform/search/FileText.h"

namespace platform::search {
namespace fs = std::filesystem;
namespace {

// The abstract the results show: the first words of the text, cut at a word.
std::string characterization(const std::string& text) {
    constexpr std::size_t kLength = 320;
    if (text.size() <= kLength) return text;
    std::size_t cut = text.rfind(' ', kLength);
    if (cut == std::string::npos || cut < kLength / 2) cut = kLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
    return text.substr(0, cut) + " ...";
}

Xapian::WritableDatabase openWriter(const std::string& folder) {
    try {
        std::error_code ec;
        fs::create_directories(folder, ec);
        return Xapian::WritableDatabase(folder, Xapian::DB_CREATE_OR_OPEN | Xapian::DB_RETRY_LOCK);
    } catch (const Xapian::Error& e) {
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder + " cannot be opened: " + e.get_msg());
    }
}

void indexOne(Xapian::WritableDatabase& db, const fs::path& file) {
    const std::string path = file.string();
    FileText text = readFileText(path);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    const auto written = fs::last_write_time(file, ec);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(written).time_since_epoch())
                             .count();

    terms::Fields fields{{"path", path},
                         {"filename", file.filename().string()},
                         {"size", std::to_string(ec ? 0 : size)},
                         {"write", std::to_string(seconds)},
                         {"doctitle", text.title},
                         {"dockeywords", text.keywords},
                         {"docauthor", text.author},
                         {"docsubject", text.subject},
                         {"doccomments", text.comments},
                         {"doccompany", text.company},
                         {"characterization", characterization(text.text)}};
    for (const auto& [name, content] : text.meta) fields.emplace("meta:" + name, content);

    Xapian::Document doc;
    Xapian::TermGenerator gen;
    gen.set_stemmer(Xapian::Stem("english"));
    gen.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
    gen.set_document(doc);
    // The whole text: body, title, properties and file name, each also under its own prefix.
    gen.index_text(text.text);
    gen.index_text(text.text, 1, terms::propertyPrefix("contents"));
    const std::pair<const char*, const std::string*> properties[] = {
        {"doctitle", &text.title},       {"dockeywords", &text.keywords}, {"docauthor", &text.author},
        {"docsubject", &text.subject},   {"doccomments", &text.comments}, {"doccompany", &text.company},
        {"filename", &fields["filename"]}};
    for (const auto& [name, value] : properties) {
        if (value->empty()) continue;
        gen.increase_termpos();
        gen.index_text(*value);
        gen.index_text(*value, 1, terms::propertyPrefix(name));
    }
    for (const auto& [name, content] : text.meta) {
        gen.increase_termpos();
        gen.index_text(content, 1, terms::propertyPrefix(name));
    }

    doc.add_boolean_term(terms::pathKey(path));
    doc.add_boolean_term(terms::fileName(file.filename().string()));
    doc.add_boolean_term(terms::shallowFolder(file.parent_path().string()));
    for (fs::path up = file.parent_path(); !up.empty(); up = up.parent_path()) {
        doc.add_boolean_term(terms::deepFolder(up.string()));
        if (up == up.root_path()) break;
    }
    doc.set_data(terms::pack(fields));
    db.replace_document(terms::pathKey(path), doc);
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

Catalog::Catalog(std::string folder) : folder_(std::move(folder)) {}

IndexReport Catalog::update(const std::vector<std::string>& files) {
    IndexReport report;
    auto db = openWriter(folder_);
    try {
        for (const std::string& f : files) {
            if (isFile(f)) {
                indexOne(db, f);
                ++report.indexed;
            } else if (db.term_exists(terms::pathKey(f))) {
                db.delete_document(terms::pathKey(f));
                ++report.removed;
            }
        }
        db.commit();
    } catch (const Xapian::Error& e) {
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder_ + " cannot be written: " + e.get_msg());
    }
    return report;
}

IndexReport Catalog::rebuild(const std::vector<std::string>& roots) {
    IndexReport report;
    auto db = openWriter(folder_);
    try {
        std::set<std::string> seen;
        for (const std::string& root : roots) {
            std::error_code ec;
            if (!fs::is_directory(root, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                indexOne(db, it->path());
                seen.insert(terms::pathKey(it->path().string()));
                ++report.indexed;
            }
        }
        // Entries below a root whose file is gone.
        std::vector<std::string> gone;
        for (const std::string& root : roots) {
            const std::string scope = terms::deepFolder(root);
            for (auto p = db.postlist_begin(scope); p != db.postlist_end(scope); ++p) {
                const Xapian::Document doc = db.get_document(*p);
                const std::string key = terms::pathKey(terms::unpack(doc.get_data())["path"]);
                if (!seen.count(key)) gone.push_back(key);
            }
        }
        for (const std::string& key : gone) {
            if (!db.term_exists(key)) continue;
            db.delete_document(key);
            ++report.removed;
        }
        db.commit();
    } catch (const Xapian::Error& e) {
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder_ + " cannot be written: " + e.get_msg());
    }
    return report;
}

}  // namespace platform::search
