// Catalog.cpp - reading files into the catalog and keeping their entries current.
#include "platform/search/Catalog.h"

#include <xapian.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/fso/Confinement.h"
#include "platform/search/CatalogTerms.h"
#include "platform/search/FileText.h"
#include "platform/search/Language.h"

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

// The engine's message with the system's reason, where it names one ("No space left on device").
std::string reasonOf(const Xapian::Error& e) {
    const char* system = e.get_error_string();
    return e.get_msg() + (system && *system ? std::string(" (") + system + ")" : std::string());
}

Xapian::WritableDatabase openWriter(const std::string& folder) {
    try {
        std::error_code ec;
        fs::create_directories(folder, ec);
        return Xapian::WritableDatabase(folder, Xapian::DB_CREATE_OR_OPEN | Xapian::DB_RETRY_LOCK);
    } catch (const Xapian::Error& e) {
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder + " cannot be opened: " + reasonOf(e));
    }
}

// The layout a catalog's entries were written in: below a root, or whole paths.
constexpr const char* kLayoutKey = "vorpix.layout";
std::string layoutOf(const CatalogOptions& options) { return options.root.empty() ? "whole, sorted" : "below-root, sorted"; }

void logLine(const CatalogOptions& options, const std::string& line) {
    if (options.log) options.log(line);
    else std::cerr << line << std::endl;
}

// The words of one text under one prefix: positions and stems of the first language, only the
// stems of each further one.
void indexText(Xapian::TermGenerator& gen, const std::vector<std::string>& languages, const std::string& text,
               const std::string& prefix) {
    if (text.empty()) return;
    for (std::size_t i = 0; i < languages.size() || i == 0; ++i) {
        const std::string language = i < languages.size() ? languages[i] : std::string();
        gen.set_stemmer(stemmerOf(language));
        gen.set_stopper(stopperOf(language));
        if (i == 0) {
            gen.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
            gen.set_stopper_strategy(Xapian::TermGenerator::STOP_STEMMED);
            gen.index_text(text, 1, prefix);
        } else {
            gen.set_stemming_strategy(Xapian::TermGenerator::STEM_ALL_Z);
            gen.set_stopper_strategy(Xapian::TermGenerator::STOP_ALL);
            gen.index_text_without_positions(text, 1, prefix);
        }
    }
}

void indexOne(Xapian::WritableDatabase& db, const fs::path& file, const CatalogOptions& options) {
    const std::string real = file.string();
    // Kept below the root when it lies there; a file elsewhere keeps its whole path.
    const std::string path = terms::belowRoot(options.root, real).value_or(real);
    FileText text = readFileText(real);
    if (!text.failure.empty()) logLine(options, "search catalog: " + real + ": cataloged by its name only: " + text.failure);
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

    const std::vector<std::string> languages =
        text.language.empty() ? options.languages : std::vector<std::string>{text.language};
    Xapian::Document doc;
    Xapian::TermGenerator gen;
    gen.set_document(doc);
    // The whole text: body, title, properties and file name, each also under its own prefix.
    indexText(gen, languages, text.text, "");
    indexText(gen, languages, text.text, terms::propertyPrefix("contents"));
    const std::pair<const char*, const std::string*> properties[] = {
        {"doctitle", &text.title},       {"dockeywords", &text.keywords}, {"docauthor", &text.author},
        {"docsubject", &text.subject},   {"doccomments", &text.comments}, {"doccompany", &text.company},
        {"filename", &fields["filename"]}};
    for (const auto& [name, value] : properties) {
        if (value->empty()) continue;
        gen.increase_termpos();
        indexText(gen, languages, *value, "");
        indexText(gen, languages, *value, terms::propertyPrefix(name));
    }
    for (const auto& [name, content] : text.meta) {
        gen.increase_termpos();
        indexText(gen, languages, content, terms::propertyPrefix(name));
    }

    doc.add_boolean_term(terms::pathKey(path));
    doc.add_boolean_term(terms::fileName(file.filename().string()));
    const fs::path kept(path);
    doc.add_boolean_term(terms::shallowFolder(kept.parent_path().string()));
    for (fs::path up = kept.parent_path();; up = up.parent_path()) {
        doc.add_boolean_term(terms::deepFolder(up.string()));
        if (up.empty() || up == up.root_path()) break;
    }
    // The sort keys of the fixed columns, so that the catalog sorts without reading its entries.
    for (const auto& [name, value] : fields) {
        const int slot = terms::sortSlot(name);
        if (slot < 0) continue;
        double number = 0;
        if (terms::numericSlot(slot)) {
            try {
                number = std::stod(value);
            } catch (const std::logic_error&) {
                number = 0;  // no number (invalid, or out of range): the slot holds 0
            }
        }
        doc.add_value(static_cast<Xapian::valueno>(slot), terms::numericSlot(slot) ? Xapian::sortable_serialise(number)
                                                                                  : Xapian::Unicode::tolower(value));
    }
    doc.set_data(terms::pack(fields));
    db.replace_document(terms::pathKey(path), doc);
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A file's real place (every link resolved), written below `root` as the caller names the root;
// nothing when it really lies outside `root` or is no regular file. A link that leads out of the
// folder cataloged is never followed, so the catalog shows no text the host would not serve.
std::optional<fs::path> realPlaceWithin(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const auto relative = platform::fso::placeWithin(root, file);
    if (!relative || relative->empty()) return std::nullopt;
    return root / *relative;
}

}  // namespace

Catalog::Catalog(std::string folder, CatalogOptions options) : folder_(std::move(folder)), options_(std::move(options)) {}

IndexReport Catalog::update(const std::vector<std::string>& files) {
    IndexReport report;
    auto db = openWriter(folder_);
    try {
        for (const std::string& f : files) {
            std::optional<fs::path> real;
            if (options_.root.empty()) {
                if (isFile(f)) real = fs::path(f);
            } else {
                real = realPlaceWithin(options_.root, f);
            }
            if (real && terms::pathKey(terms::belowRoot(options_.root, real->string()).value_or(real->string())) ==
                            terms::pathKey(terms::belowRoot(options_.root, f).value_or(f))) {
                indexOne(db, *real, options_);
                ++report.indexed;
            } else if (const std::string key = terms::pathKey(terms::belowRoot(options_.root, f).value_or(f));
                       db.term_exists(key)) {
                db.delete_document(key);
                ++report.removed;
            }
        }
        if (db.get_metadata(kLayoutKey).empty()) db.set_metadata(kLayoutKey, layoutOf(options_));
        db.commit();
    } catch (const Xapian::Error& e) {
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder_ + " cannot be written: " + reasonOf(e));
    }
    return report;
}

IndexReport Catalog::rebuild(const std::vector<std::string>& roots) {
    IndexReport report;
    auto db = openWriter(folder_);
    try {
        // Entries of another layout would never be found again, nor removed: they go first.
        const std::string layout = db.get_metadata(kLayoutKey);
        if (layout != layoutOf(options_) && db.get_doccount() > 0) {
            std::vector<Xapian::docid> all;
            for (auto p = db.postlist_begin(""); p != db.postlist_end(""); ++p) all.push_back(*p);
            for (Xapian::docid id : all) db.delete_document(id);
        }
        db.set_metadata(kLayoutKey, layoutOf(options_));
        std::set<std::string> seen;
        for (const std::string& root : roots) {
            std::error_code ec;
            if (!fs::is_directory(root, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec)) continue;
                const std::optional<fs::path> place = realPlaceWithin(root, it->path());
                if (!place) continue;
                indexOne(db, *place, options_);
                const std::string real = place->string();
                seen.insert(terms::pathKey(terms::belowRoot(options_.root, real).value_or(real)));
                ++report.indexed;
            }
        }
        // Entries below a root whose file is gone.
        std::vector<std::string> gone;
        for (const std::string& root : roots) {
            const std::string scope = terms::deepFolder(terms::belowRoot(options_.root, root).value_or(root));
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
        throw com::ComError(com::err::InvalidProcedureCall, "The search catalog " + folder_ + " cannot be written: " + reasonOf(e));
    }
    return report;
}

}  // namespace platform::search
