// NvFile.cpp - finding fields in the posting's bytes, storing the file part and building replies.
#include "upload/receiver/NvFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "upload/common/FileStore.h"
#include "upload/common/PlainFileName.h"
#include "upload/receiver/PostingFormat.h"

namespace scrivane::upload {

using platform::com::Variant;

namespace {

// Returns a view into `s`, so the text behind it must outlive the result. Only spaces are cut;
// tabs, CR and LF stay. A text of nothing but spaces gives an empty view.
std::string_view trimBlanks(std::string_view s) {
    auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

// Split at ","; a single item is split at " " instead; a single item again is the whole text.
std::vector<std::string> splitExtensionList(std::string_view text) {
    auto split = [](std::string_view s, char sep) {
        std::vector<std::string> items;
        std::size_t start = 0;
        for (;;) {
            auto at = s.find(sep, start);
            items.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos) break;
            start = at + 1;
        }
        return items;
    };
    auto items = split(text, ',');
    // A text without a comma comes back from the first split as one item, so "gif jpg" is split
    // again into "gif" and "jpg". Once there is a comma, blanks no longer separate: "gif, jpg"
    // gives " jpg" with its blank, which listHas trims away.
    if (items.size() == 1) items = split(text, ' ');
    if (items.size() == 1) items = {std::string(text)};
    return items;
}

bool listHas(const std::vector<std::string>& list, std::string_view extension) {
    for (auto& item : list) {
        auto t = trimBlanks(item);
        // Empty items, as in "gif,,jpg", are passed over. Otherwise a file name ending in ".",
        // whose extension is "", would match such an item.
        if (!t.empty() && platform::com::iequals(t, extension)) return true;
    }
    return false;
}

// The leading whole number of a text (blanks skipped, optional sign), 0 when there is none.
std::int32_t leadingNumber(std::string_view s) {
    auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return 0;
    s.remove_prefix(a);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        // The value stops growing at 2147483648, so a long run of digits cannot overflow the
        // 64-bit sum. That limit is one above the largest 32-bit number because "-2147483648"
        // needs it; without the minus sign the clamp below brings it down to 2147483647.
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max() + 1LL);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A 32-bit whole number as the runtime converts one (rounding halves to even), or nothing.
std::optional<std::int32_t> toLong(std::string_view s) {
    s = trimBlanks(s);
    if (s.empty()) return std::nullopt;
    // std::from_chars accepts a leading "-" but not a "+", so the plus has to go first.
    if (s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    // The whole text must be used up, unlike in leadingNumber: "12px" gives 12 there and nothing
    // here. Infinity and NaN, which from_chars can read, are refused too.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    // In the default rounding mode "2.5" gives 2 and "3.5" gives 4. The range test works on the
    // rounded value, because casting a double that does not fit in 32 bits is undefined.
    double r = std::nearbyint(d);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

// Where the data that starts at `start` ends: just before the CR LF that precedes the next
// delimiter line; npos when no delimiter line follows (a posting cut short).
std::size_t dataEnd(std::string_view posting, std::string_view delimiter, std::size_t start) {
    std::string boundary = std::string(kCrLf) + std::string(delimiter);
    // The search starts two bytes early so that the CR LF ending the blank line can also be the
    // one before the delimiter. An empty part whose data would start at 100 is found at 98, so the
    // result can be smaller than `start` and callers must test for that before subtracting.
    // `start` must be at least 2; both callers pass a position just after a blank line.
    auto at = posting.find(boundary, start - 2);
    return at;
}

}  // namespace

void NvFile::ServerExtensions(std::string_view list) {
    serverExtensions_.clear();
    std::size_t start = 0;
    while (start < list.size()) {
        // Runs of separators produce empty items, which are dropped: "gif, .jpg;;png" gives gif,
        // jpg and png. One leading dot is removed because isAllowedExtension compares the text
        // after the dot.
        auto end = list.find_first_of(",; \t", start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(start, end - start);
        if (!item.empty() && item.front() == '.') item.remove_prefix(1);  // ".gif" means "gif"
        if (!item.empty()) serverExtensions_.emplace_back(item);
        start = end + 1;
    }
}

std::string NvFile::ResponseID() const { return std::string(kResponseId); }

std::shared_ptr<CNvFileObject> NvFile::FileObject(const Variant& keyOrIndex) {
    // The record made here is not added to records_, so nothing set on it reaches a reply.
    if (!records_) return std::make_shared<CNvFileObject>();
    return records_->Item(keyOrIndex);
}

std::string NvFile::ResponseData() {
    // actionType_ is left behind by the last processPosting call, so a save or size call has to
    // come before this one. CreateErrorResponse does not set it and hands its reply back directly.
    if (actionType_ == "uploadfile") return buildUploadResponse();
    if (actionType_ == "available") return buildAvailableReply();
    return {};
}

Variant NvFile::NvFileSave(std::string_view posting, const std::string& formFieldName, const std::string& destinationDir,
                           std::int32_t& errorCode, const std::string& nameConflict, const std::string&,
                           const std::string&, const std::string&) {
    return processPosting(posting, formFieldName, destinationDir, errorCode, nameConflict, "", false);
}

Variant NvFile::NvFileSave2(std::string_view posting, const std::string& formFieldName, const std::string& destinationDir,
                            std::int32_t& errorCode, const std::string& nameConflict, const std::string& newFilename,
                            const std::string&, const std::string&, const std::string&) {
    return processPosting(posting, formFieldName, destinationDir, errorCode, nameConflict, newFilename, false);
}

Variant NvFile::NvFileSize(std::string_view posting, const std::string& formFieldName, std::int32_t& errorCode) {
    // The empty folder is never used, since a size-only pass returns before a stored name is
    // chosen. For an action other than "uploadfile" errorCode keeps the value the caller passed
    // in, so it should be 0 on entry. On failure the error text in `v` is replaced by the number
    // 0.
    Variant v = processPosting(posting, formFieldName, "", errorCode, "", "", true);
    if (errorCode != 0) return Variant(std::int32_t(0));
    return v;
}

Variant NvFile::pNvFileSave2(std::string_view posting, const std::string& formFieldName, const std::string& destinationDir,
                             std::int32_t& errorCode, const std::string& nameConflict, const std::string& newFilename,
                             const std::string&, const std::string&, const std::string&, bool getSizeOnly) {
    return processPosting(posting, formFieldName, destinationDir, errorCode, nameConflict, newFilename, getSizeOnly);
}

NvFile::Lookup NvFile::locatePostingField(std::string_view posting, std::string_view name) const {
    std::string_view delimiter = delimiterLine(posting);
    // Without a delimiter line there are no parts to look in.
    if (delimiter.empty() || delimiter.size() == posting.size())
        return {code::NoPartHeader, std::string(text::NoPartHeader), 0};
    std::size_t position = 0;
    for (;;) {
        // Each round goes from a delimiter to the next part header and from there to the quoted
        // name. The result is 101 when no further delimiter follows, and 102 when one follows with
        // no part header after it. An absent field therefore gives 102 in a posting that ends with
        // a closing delimiter.
        auto d = posting.find(delimiter, position);
        if (d == std::string_view::npos) return {code::FieldNotFound, std::string(text::FieldNotFound), 0};
        auto header = posting.find(kPartHeader, d + delimiter.size());
        if (header == std::string_view::npos) return {code::NoPartHeader, std::string(text::NoPartHeader), 0};
        std::size_t nameStart = header + kPartHeader.size();
        auto quote = posting.find('"', nameStart);
        // A name without its closing quote matches nothing; the search goes on after it.
        if (quote != std::string_view::npos) {
            std::string_view found = posting.substr(nameStart, quote - nameStart);
            // Names are compared exactly, including case. The position handed back is that of the
            // closing quote, so the rest of the header line, where a file name would stand, is
            // still ahead of the caller.
            if (found.size() <= kMaxFieldName && found == name) return {0, {}, quote};
        }
        position = nameStart;
    }
}

std::string NvFile::NvFormFieldValue(std::string_view posting, const std::string& formFieldName, std::int32_t& errorCode) {
    Lookup found = locatePostingField(posting, formFieldName);
    if (found.code != 0) {
        // The error text takes the place of the value, so a caller can tell the two apart only by
        // errorCode.
        errorCode = found.code;
        return found.text;
    }
    auto lineEnd = posting.find(kCrLf, found.position);
    auto marker = posting.find(kFileNameMarker, found.position);
    // The marker counts only on the part's own header line; one further on belongs to a later part
    // or to data. If no CR LF follows, lineEnd is npos, which is greater than any position, and
    // the comparison still works.
    if (marker != std::string_view::npos && marker < lineEnd) {
        std::size_t start = marker + kFileNameMarker.size();
        auto quote = posting.find('"', start);
        // A closing quote beyond the line end is not this name's quote, and `quote == start` means
        // an empty file name, which is what browsers send when no file was chosen.
        if (quote == std::string_view::npos || quote > lineEnd || quote == start || quote - start > kMaxClientFileName) {
            errorCode = code::BadFileName;
            return std::string(text::BadFileName);
        }
        errorCode = 0;
        return std::string(posting.substr(start, quote - start));
    }
    auto blank = posting.find(kBlankLine, found.position);
    if (blank == std::string_view::npos || blank - found.position > kMaxHeaderBlock) {
        errorCode = code::BadExtensionOrData;
        return std::string(text::NoFieldData);
    }
    std::size_t start = blank + kBlankLine.size();
    auto end = dataEnd(posting, delimiterLine(posting), start);
    if (end == std::string_view::npos) {
        errorCode = code::BadExtensionOrData;
        return std::string(text::NoFieldData);
    }
    errorCode = 0;
    // For an empty field `end` lies two bytes before `start`. Without this test the unsigned
    // subtraction would wrap round and return the rest of the posting.
    return end > start ? std::string(posting.substr(start, end - start)) : std::string();
}

std::optional<std::string> NvFile::readPostingField(std::string_view posting, const std::string& name) {
    std::int32_t code = 0;
    std::string value = NvFormFieldValue(posting, name, code);
    // An absent field and a malformed one both give nothing, while a field that is present but
    // empty gives "".
    if (code != 0) return std::nullopt;
    return value;
}

void NvFile::resetRecords() {
    if (records_) records_->Clear();
    // An empty string rather than an empty Variant, so the result has the same type as a later
    // name or error text.
    result_ = Variant(std::string());
}

void NvFile::parsePostingFields(std::string_view posting) {
    // The client name and the wanted reply are overwritten by every posting. The extension list
    // and the version numbers change only when their fields are present.
    clientName_ = readPostingField(posting, "nvclientname").value_or("");
    replyWanted_ = readPostingField(posting, "nvclientneeds").value_or("");
    if (auto list = readPostingField(posting, "extensions"); list && !list->empty())
        postingExtensions_ = splitExtensionList(*list);
    if (auto version = readPostingField(posting, "nvclientversion")) {
        auto dot = version->find('.');
        // "4.2.7" gives major 4 and minor 2; the rest is ignored. Without a dot the whole text is
        // read as the major number and minor_ is left as it was. A sign is accepted, and a
        // negative major number makes the reply builders answer with the raw result.
        major_ = leadingNumber(std::string_view(*version).substr(0, dot));
        if (dot != std::string::npos) {
            std::string_view rest = std::string_view(*version).substr(dot + 1);
            minor_ = leadingNumber(rest.substr(0, rest.find('.')));
        }
    }
}

std::string NvFile::readActionType(std::string_view posting) {
    std::string value = readPostingField(posting, "actiontyp").value_or("");
    std::string_view v = trimBlanks(value);
    // What follows the first CR, LF or blank is dropped, so "uploadfile extra" becomes
    // "uploadfile". The comparisons in processPosting and ResponseData are case-sensitive.
    v = v.substr(0, v.find_first_of("\r\n "));
    actionType_ = std::string(v);
    return actionType_;
}

bool NvFile::isAllowedExtension(std::string_view clientFileName) const {
    std::string plain = plainFileName(clientFileName);
    // The last dot decides: "photo.tar.gz" is judged by "gz". A name without a dot is refused
    // whatever the lists hold.
    auto dot = plain.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view extension = std::string_view(plain).substr(dot + 1);
    if (!listHas(serverExtensions_, extension)) return false;
    // The posting may only narrow what the server allows.
    return postingExtensions_.empty() || listHas(postingExtensions_, extension);
}

void NvFile::readFileFields(std::string_view posting, CNvFileObject& record) {
    // Cleared first, so that a size from an earlier posting is never compared with this one's
    // data. A file_size that is absent or not a number leaves it empty, and savePostedFile then
    // skips the comparison.
    declaredSize_.reset();
    if (auto v = readPostingField(posting, "file_size")) {
        if (auto n = toLong(*v)) {
            record.setSize(*n);
            declaredSize_ = *n;
        }
    }
    if (auto v = readPostingField(posting, "width"))
        if (auto n = toLong(*v)) record.setWidth(*n);
    if (auto v = readPostingField(posting, "height"))
        if (auto n = toLong(*v)) record.setHeight(*n);
    if (auto v = readPostingField(posting, "file_title")) record.Description(*v);
}

void NvFile::failRecord(CNvFileObject& record, std::int32_t code, std::string text, std::int32_t& errorCode) {
    // The record takes the text before it is moved into result_; the other order would leave the
    // record with a moved-from string. Callers rely on result_ holding the text, because `finish`
    // uses it as the record's key.
    record.FileError(code, text);
    record.FileUrl("");
    errorCode = code;
    result_ = Variant(std::move(text));
}

void NvFile::addRecord(const std::shared_ptr<CNvFileObject>& record, const std::string& key) {
    // Created on first use; until then FileCount answers 0 and FileObject a detached record.
    if (!records_) records_ = std::make_unique<CUploadedFiles>();
    records_->Add(record, key);
}

std::string NvFile::resultText() const {
    switch (result_.type()) {
    case platform::com::VarType::String: return result_.asString();
    case platform::com::VarType::Long: return std::to_string(result_.asLong());
    case platform::com::VarType::Integer: return std::to_string(result_.asInteger());
    // The cast drops the decimals that std::to_string would write for a double: 2048 rather than
    // 2048.000000.
    case platform::com::VarType::Double: return std::to_string(static_cast<std::int64_t>(result_.asDouble()));
    default: return {};
    }
}

Variant NvFile::processPosting(std::string_view posting, const std::string& field, const std::string& dir,
                               std::int32_t& errorCode, const std::string& rule, const std::string& newName,
                               bool sizeOnly) {
    resetRecords();
    // The fields must be parsed before the file is handled, because isAllowedExtension reads the
    // posting's extension list.
    parsePostingFields(posting);
    std::string action = readActionType(posting);
    if (action == "uploadfile") {
        savePostedFile(posting, field, dir, errorCode, rule, newName, sizeOnly);
        // result_ is returned instead of the string from savePostedFile, so that a size-only call
        // yields a number and not its text.
        return result_;
    }
    if (action == "available") return Variant(buildAvailableReply());
    return Variant();
}

std::string NvFile::savePostedFile(std::string_view posting, const std::string& field, const std::string& dir,
                                   std::int32_t& errorCode, const std::string& rule, const std::string& newName,
                                   bool sizeOnly) {
    auto record = std::make_shared<CNvFileObject>();
    readFileFields(posting, *record);
    // Only "makeunique" and "overwrite" are tested below, in any letter case. Every other rule,
    // the empty one included, takes the path that refuses an existing name.
    std::string effectiveRule = rule.empty() ? "error" : platform::com::asciiLowerCopy(rule);
    std::string_view delimiter = delimiterLine(posting);
    errorCode = 0;

    // Every way out passes through here, so a refused file leaves a record as well. result_ must
    // be set beforehand, since its text becomes the key under which FileObject finds the record.
    auto finish = [&] {
        addRecord(record, resultText());
        return resultText();
    };

    Lookup found = locatePostingField(posting, field);
    if (found.code != 0) {
        failRecord(*record, found.code, found.text, errorCode);
        return finish();
    }
    auto lineEnd = posting.find(kCrLf, found.position);
    auto marker = posting.find(kFileNameMarker, found.position);
    // A part without a file name on its header line is an ordinary form field and is refused with
    // 103.
    if (marker == std::string_view::npos || marker > lineEnd) {
        failRecord(*record, code::NoFileName, std::string(text::NoFileName), errorCode);
        return finish();
    }
    std::size_t nameStart = marker + kFileNameMarker.size();
    auto quote = posting.find('"', nameStart);
    if (quote == std::string_view::npos || quote > lineEnd || quote == nameStart || quote - nameStart > kMaxClientFileName) {
        failRecord(*record, code::BadFileName, std::string(text::BadFileName), errorCode);
        return finish();
    }
    std::string clientName(posting.substr(nameStart, quote - nameStart));
    record->setSourceName(clientName);
    if (!isAllowedExtension(clientName)) {
        failRecord(*record, code::BadExtensionOrData, invalidExtensionText(clientName), errorCode);
        return finish();
    }

    // The data is located before any file is touched, so a posting cut short changes nothing.
    auto blank = posting.find(kBlankLine, quote);
    if (blank == std::string_view::npos || blank - quote > kMaxHeaderBlock) {
        failRecord(*record, code::BadExtensionOrData, std::string(text::NoFileData), errorCode);
        return finish();
    }
    std::size_t dataStart = blank + kBlankLine.size();
    auto end = dataEnd(posting, delimiter, dataStart);
    if (end == std::string_view::npos) {
        failRecord(*record, code::BadExtensionOrData, std::string(text::NoFileData), errorCode);
        return finish();
    }
    std::string_view data = end > dataStart ? posting.substr(dataStart, end - dataStart) : std::string_view();
    // This comes before the size-only exit, so NvFileSize also reports 107, for example when 2048
    // bytes were declared and 2000 arrived.
    if (declaredSize_ && *declaredSize_ != static_cast<std::int64_t>(data.size())) {
        failRecord(*record, code::SizeMismatch, std::string(text::SizeMismatch), errorCode);
        return finish();
    }
    if (sizeOnly) {
        result_ = Variant(static_cast<std::int64_t>(data.size()));
        return finish();
    }

    // The caller's new name wins over the client's. Reducing it to a plain name keeps folder parts
    // in either of them from steering the write.
    std::string bare = plainFileName(newName.empty() ? clientName : newName);
    if (bare.empty()) {
        failRecord(*record, code::BadFileName, std::string(text::BadFileName), errorCode);
        return finish();
    }

    // A name taken between the check and the write (another request) makes "makeunique" look
    // again; any other rule refuses it.
    for (int attempt = 0;; ++attempt) {
        std::string name = bare;
        // With "photo.jpg" taken, the names tried are "photo(1).jpg", "photo(2).jpg" and so on up
        // to 32767, after which the file is refused with the overflow error. Each attempt starts
        // again from `bare`, so suffixes do not pile up.
        if (effectiveRule == "makeunique" && existsInFolder(dir, name)) {
            auto dot = bare.rfind('.');
            std::string base = dot == std::string::npos ? bare : bare.substr(0, dot);
            std::string ext = dot == std::string::npos ? std::string() : bare.substr(dot + 1);
            std::int32_t n = 1;
            for (;; ++n) {
                if (n > 32767) {
                    failRecord(*record, platform::com::err::Overflow, platform::com::standardText(platform::com::err::Overflow),
                               errorCode);
                    return finish();
                }
                name = base + "(" + std::to_string(n) + ")." + ext;
                if (!existsInFolder(dir, name)) break;
            }
        }
        record->setStoredName(joinPath(dir, name));
        record->setSourceName(clientName);
        std::optional<FileError> failed;
        bool taken = false;
        if (effectiveRule == "overwrite")
            failed = replaceFile(dir, name, data);
        else
            failed = writeNewFile(dir, name, data, 1024, &taken);
        // `taken` means the name was occupied at the moment of writing. "makeunique" then picks
        // again for attempts 0 to 99; if attempt 100 also finds its name taken, the file is
        // refused with 106 like under the other rules, so the loop ends.
        if (taken && effectiveRule == "makeunique" && attempt < 100) continue;
        if (taken) failed = FileError{code::FileExists, std::string(text::FileExists)};
        if (failed) {
            // The real failure goes into the reply too; nothing half-written is left behind.
            failRecord(*record, failed->number, failed->description, errorCode);
            // The size recorded is that of whatever stands under the name now, which after a 106
            // is the file already there. It is capped at 2147483647 to fit the record's 32-bit
            // field.
            auto size = fileSizeInFolder(dir, name);
            record->setSize(static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max())));
            return finish();
        }
        // The name actually used, without the folder; after "makeunique" it can differ from the
        // one sent.
        result_ = Variant(name);
        return finish();
    }
}

std::string NvFile::buildUploadResponse() {
    std::string out;
    if (!records_ || major_ < 0)
        out = resultText();
    else if (platform::com::iequals(replyWanted_, "fullxml") && records_->Count() > 0)
        out = buildUploadReply(records_->records());
    else if (platform::com::iequals(replyWanted_, "none"))
        out.clear();
    else
        out = resultText();
    // Emptied only after the reply has been built from the records. result_ is kept, so a second
    // call finds no records and returns the raw result, unless the client asked for "none". Pages
    // must set their values on the record before this runs.
    if (records_) records_->Clear();
    return out;
}

std::string NvFile::buildAvailableReply() const {
    // Within processPosting the result has just been reset, so a client with a negative major
    // version gets an empty text here.
    if (major_ < 0) return resultText();
    return buildProbeReply();
}

std::string NvFile::CreateErrorResponse(std::string_view posting, const std::string& errorMessage, std::int32_t errorCode) {
    resetRecords();
    parsePostingFields(posting);
    auto record = std::make_shared<CNvFileObject>();
    readFileFields(posting, *record);
    std::string name;
    // The part name is fixed because the page passes none. If the part or its file name cannot be
    // read, the name stays empty and a record is still added, so a "fullxml" reply carries the
    // page's error all the same.
    Lookup found = locatePostingField(posting, "uploadfilephoto");
    if (found.code != 0) {
        result_ = Variant(found.text);
    } else {
        auto lineEnd = posting.find(kCrLf, found.position);
        auto marker = posting.find(kFileNameMarker, found.position);
        if (marker != std::string_view::npos && marker < lineEnd) {
            std::size_t start = marker + kFileNameMarker.size();
            auto quote = posting.find('"', start);
            if (quote != std::string_view::npos && quote <= lineEnd && quote - start <= kMaxClientFileName)
                name = std::string(posting.substr(start, quote - start));
        }
    }
    record->setSourceName(name);
    addRecord(record, name);
    record->FileError(errorCode, errorMessage);
    return buildUploadResponse();
}

}  // namespace scrivane::upload
