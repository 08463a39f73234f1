// DocumentFixtures.cpp - compound files, zip archives, a PDF page and an RTF text, written by hand.
#include "DocumentFixtures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <zlib.h>

namespace platform::search::testsupport {
namespace {

// Low byte first, as compound files, BIFF and zip all store numbers: 0xA5EC becomes EC A5. It
// overwrites bytes that are already there, so the string must reach at least to at + 2; the add
// forms below grow the string first.
void put16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void add16(std::string& out, std::uint16_t v) {
    out.append(2, '\0');
    put16(out, out.size() - 2, v);
}
void add32(std::string& out, std::uint32_t v) {
    out.append(4, '\0');
    put32(out, out.size() - 4, v);
}

// ---- compound file (version 3: 512-byte sectors; streams under 4096 bytes in 64-byte mini sectors)

constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kNone = 0xFFFFFFFF;

// One named stream of a compound file. Names are plain ASCII and at most 31 characters, since a
// directory entry has 64 bytes for the name in UTF-16 with its terminator.
struct Stream {
    std::string name;
    std::string data;
};

// Plans every sector first and writes the bytes afterwards. The allocation table is built in the
// same order in which the parts are joined at the end, so a change to one order must be made to
// the other. The streams are taken by value because they are sorted here.
std::string compoundFile(std::vector<Stream> streams) {
    constexpr std::size_t kSector = 512, kMini = 64, kCutoff = 4096;
    // Siblings are kept in the order the format compares names: by length, then upper case.
    auto key = [](const std::string& n) {
        std::string u = n;
        std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // The length decides before the letters do: "1Table" (6) comes before "WordDocument" (12).
        return std::make_pair(n.size(), u);
    };
    std::sort(streams.begin(), streams.end(), [&](const Stream& a, const Stream& b) { return key(a.name) < key(b.name); });

    // The mini stream and its allocation table.
    std::string mini;
    // For a small stream start holds a mini sector number, for a large one a sector number; a
    // reader tells them apart by the stream's size. An empty stream has no sectors and keeps kEnd.
    std::vector<std::uint32_t> miniFat, start(streams.size(), kEnd);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string& d = streams[i].data;
        // A stream of exactly 4096 bytes already counts as large and gets sectors of its own
        // further down.
        if (d.size() >= kCutoff || d.empty()) continue;
        start[i] = static_cast<std::uint32_t>(miniFat.size());
        // Rounded up to whole mini sectors: 512 bytes take 8, whose table entries link each to the
        // next and end with kEnd; 65 bytes take 2.
        const std::size_t count = (d.size() + kMini - 1) / kMini;
        for (std::size_t s = 0; s < count; ++s)
            miniFat.push_back(s + 1 == count ? kEnd : static_cast<std::uint32_t>(miniFat.size() + 1));
        mini += d;
        // Padding keeps the mini stream in step with its table: mini sector n must lie at byte n *
        // 64.
        mini.append(count * kMini - d.size(), '\0');
    }

    // Sector plan: FAT, directory, mini FAT, mini stream, then each large stream.
    auto sectors = [&](std::size_t bytes) { return (bytes + kSector - 1) / kSector; };
    // One entry more than there are streams, for the root. An entry has 128 bytes, so four fit in
    // a sector.
    const std::size_t dirSectors = sectors((streams.size() + 1) * 128);
    const std::size_t miniFatSectors = sectors(miniFat.size() * 4);
    const std::size_t miniSectors = sectors(mini.size());
    std::size_t bigSectors = 0;
    for (const auto& s : streams)
        if (s.data.size() >= kCutoff) bigSectors += sectors(s.data.size());
    // The table has entries for its own sectors too, so its size depends on itself: it grows until
    // 128 entries per sector cover everything. A short Word text needs 1 + 1 + 1 + 1 + 8 = 12
    // entries, so one sector is enough.
    std::size_t fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + dirSectors + miniFatSectors + miniSectors + bigSectors) ++fatSectors;

    std::vector<std::uint32_t> fat;
    // Reserves the next count sectors as one unbroken run and returns its first number. A count of
    // zero reserves nothing and returns kEnd, the mark for no data.
    auto chain = [&](std::size_t count) {
        const auto first = static_cast<std::uint32_t>(fat.size());
        for (std::size_t s = 0; s < count; ++s) fat.push_back(s + 1 == count ? kEnd : static_cast<std::uint32_t>(fat.size() + 1));
        return count ? first : kEnd;
    };
    // The table takes the sectors from 0 on, which is what the header's list relies on. For a
    // short Word text the directory then starts at sector 1, the mini table at 2, the mini stream
    // at 3 and the large stream at 4.
    for (std::size_t s = 0; s < fatSectors; ++s) fat.push_back(kFatSector);
    const std::uint32_t dirStart = chain(dirSectors);
    const std::uint32_t miniFatStart = chain(miniFatSectors);
    const std::uint32_t miniStart = chain(miniSectors);
    std::string body;
    // Large streams get their sectors in sorted order, the same order in which their data is
    // appended at the end.
    for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].data.size() < kCutoff) continue;
        start[i] = chain(sectors(streams[i].data.size()));
    }

    // The directory: the root entry, its streams chained as right siblings.
    std::string dir((dirSectors * kSector), '\0');
    // Fills the directory entry at the given index. The directory starts as zero bytes, so fields
    // not set here, such as class id and times, stay zero.
    auto entry = [&](std::size_t at, const std::string& name, std::uint8_t type, std::uint32_t right, std::uint32_t child,
                     std::uint32_t first, std::uint32_t size) {
        const std::size_t e = at * 128;
        // Each byte is widened to one UTF-16 unit, which is right for ASCII names only.
        for (std::size_t c = 0; c < name.size(); ++c) put16(dir, e + 2 * c, static_cast<unsigned char>(name[c]));
        // The length is in bytes and includes the terminator: "Workbook" gives (8 + 1) * 2 = 18.
        put16(dir, e + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
        dir[e + 66] = static_cast<char>(type);
        dir[e + 67] = 1;  // black
        put32(dir, e + 68, kNone);
        put32(dir, e + 72, right);
        put32(dir, e + 76, child);
        put32(dir, e + 116, first);
        put32(dir, e + 120, size);
    };
    // Entries left over in the last directory sector must say that they have no neighbours; a zero
    // there would point to entry 0, the root. With two streams, entry 3 is such a spare one.
    for (std::size_t e = streams.size() + 1; e < dirSectors * 4; ++e) {
        put32(dir, e * 128 + 68, kNone);
        put32(dir, e * 128 + 72, kNone);
        put32(dir, e * 128 + 76, kNone);
    }
    // The root's start and size describe the mini stream, through which the small streams are
    // read. Its child is entry 1, the first stream.
    entry(0, "Root Entry", 5, kNone, streams.empty() ? kNone : 1, miniSectors ? miniStart : kEnd,
          static_cast<std::uint32_t>(mini.size()));
    // Stream i is entry i + 1 and points right to entry i + 2, the last to none. No entry has a
    // left sibling, so the chain is a valid search tree only because the streams were sorted.
    for (std::size_t i = 0; i < streams.size(); ++i)
        entry(i + 1, streams[i].name, 2, i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNone, kNone, start[i],
              static_cast<std::uint32_t>(streams[i].data.size()));

    // The header fills 512 bytes and is not counted as a sector: sector n starts at byte (n + 1) *
    // 512.
    std::string header(kSector, '\0');
    const unsigned char signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = static_cast<char>(signature[i]);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    // Sizes are given as powers of two: 9 for sectors of 512 bytes, and 6 on the next line for
    // mini sectors of 64. They must agree with kSector and kMini.
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, static_cast<std::uint32_t>(fatSectors));
    put32(header, 48, dirStart);
    put32(header, 56, kCutoff);
    put32(header, 60, miniFatSectors ? miniFatStart : kEnd);
    put32(header, 64, static_cast<std::uint32_t>(miniFatSectors));
    // No further sectors list the allocation table, so the 109 places in the header are all there
    // is: the file can have at most 109 * 128 = 13952 sectors.
    put32(header, 68, kEnd);
    for (std::size_t i = 0; i < 109; ++i) put32(header, 76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(i) : kFree);

    // The outer remainder leaves a length that already fits unchanged: 512 bytes get nothing
    // added, 513 get 511.
    auto padded = [&](std::string s) {
        s.append((kSector - s.size() % kSector) % kSector, '\0');
        return s;
    };
    std::string fatBytes;
    // The table is written out to whole sectors; entries past the last planned sector are marked
    // free.
    for (std::size_t i = 0; i < fatSectors * (kSector / 4); ++i) add32(fatBytes, i < fat.size() ? fat[i] : kFree);
    std::string miniFatBytes;
    for (auto v : miniFat) add32(miniFatBytes, v);
    std::string out = header + fatBytes + dir + padded(miniFatBytes) + padded(mini);
    for (const auto& s : streams)
        if (s.data.size() >= kCutoff) out += padded(s.data);
    return out;
}

// ---- zip archive (stored entries, or one deflated as it is written)

struct ZipEntry {
    std::string name;
    std::string bytes = {};  // as they stand in the archive
    // The checksum is taken over the unpacked data, also for a deflated entry.
    std::uint32_t crc = 0;
    std::uint32_t size = 0;  // unpacked
    std::uint16_t method = 0;  // 0 stored, 8 deflated
};

std::uint32_t crcOf(std::string_view data) {
    return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Writes each entry's header, name and data in turn while collecting the central directory aside,
// since that must follow the last entry. Sizes and offsets have 32 bits and the entry count 16, so
// archives must stay within those limits.
std::string zip(const std::vector<ZipEntry>& entries) {
    std::string out, central;
    for (const auto& e : entries) {
        // Taken before anything of the entry is appended: the central directory points to the
        // start of the local header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Both headers hold these 26 bytes in the same order, so one function writes them for
        // both.
        auto common = [&](std::string& s) {
            add16(s, 20);  // version needed
            add16(s, 0);   // flags
            add16(s, e.method);
            add16(s, 0);   // time
            // The month is in bits 5 to 8 and the day in the low five: 1 * 32 + 1 = 0x21. A zero
            // would name month 0 and day 0.
            add16(s, 0x21);  // date: 1980-01-01
            add32(s, e.crc);
            add32(s, static_cast<std::uint32_t>(e.bytes.size()));
            add32(s, e.size);
            add16(s, static_cast<std::uint16_t>(e.name.size()));
            add16(s, 0);  // extra
        };
        add32(out, 0x04034b50);
        common(out);
        out += e.name + e.bytes;
        add32(central, 0x02014b50);
        add16(central, 20);  // made by
        common(central);
        add16(central, 0);  // comment
        add16(central, 0);  // disk
        add16(central, 0);  // internal attributes
        add32(central, 0);  // external attributes
        add32(central, offset);
        central += e.name;
    }
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out += central;
    // The end record: two disk numbers, the entry count for this disk and in total, then the
    // directory's size and position. The closing zero is the length of an absent comment.
    add32(out, 0x06054b50);
    add16(out, 0);
    add16(out, 0);
    add16(out, static_cast<std::uint16_t>(entries.size()));
    add16(out, static_cast<std::uint16_t>(entries.size()));
    add32(out, static_cast<std::uint32_t>(central.size()));
    add32(out, centralAt);
    add16(out, 0);
    return out;
}

ZipEntry stored(std::string name, std::string data) {
    ZipEntry e{std::move(name), std::move(data)};
    // Computed from e.bytes, because data has been moved from by now.
    e.crc = crcOf(e.bytes);
    e.size = static_cast<std::uint32_t>(e.bytes.size());
    return e;
}

// Runs of a text, each written so many times, deflated a chunk at a time: the unpacked entry is
// never held whole.
ZipEntry deflated(std::string name, const std::vector<std::pair<std::string_view, std::size_t>>& runs) {
    ZipEntry e{std::move(name)};
    e.method = 8;
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw deflate, as zip holds it
    uLong crc = ::crc32(0, nullptr, 0);
    std::uint64_t size = 0;
    char buffer[1 << 16];
    // Checksum and size are counted on the unpacked chunk before it is compressed, as the entry
    // must state both.
    auto write = [&](std::string& chunk, int flush) {
        crc = ::crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
        size += chunk.size();
        z.next_in = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_in = static_cast<uInt>(chunk.size());
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            e.bytes.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    };
    for (const auto& [text, times] : runs) {
        std::string chunk;
        for (std::size_t done = 0; done < times;) {
            // At most 4096 copies at once: 5000 copies go as 4096 and 904. Zero copies write
            // nothing.
            const std::size_t n = std::min<std::size_t>(4096, times - done);
            chunk.clear();
            for (std::size_t i = 0; i < n; ++i) chunk += text;
            write(chunk, Z_NO_FLUSH);
            done += n;
        }
    }
    std::string none;
    // An empty last chunk leaves checksum and size as they are, but makes deflate write out what
    // it still holds and end the stream.
    write(none, Z_FINISH);
    deflateEnd(&z);
    e.crc = static_cast<std::uint32_t>(crc);
    e.size = static_cast<std::uint32_t>(size);
    return e;
}

// Enough for text between tags. Quotes are left alone, so the result does not suit an attribute
// value.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// A BIFF8 record: its type, its length, its data.
void record(std::string& out, std::uint16_t type, const std::string& data) {
    add16(out, type);
    // The length has 16 bits, so the data must be shorter than 65536 bytes.
    add16(out, static_cast<std::uint16_t>(data.size()));
    out += data;
}

std::string biffBof(std::uint16_t kind) {
    std::string d;
    add16(d, 0x0600);  // BIFF8
    add16(d, kind);
    add16(d, 0x0DBB);
    add16(d, 0x07CC);
    add32(d, 0);
    add32(d, 0x06);
    return d;
}

}  // namespace

std::string wordDocument(std::string_view text) {
    // The file information block names where the text lies (from 0x400 on, 8-bit characters);
    // the text is followed by a paragraph mark.
    constexpr std::uint32_t kTextAt = 0x400;
    const std::string body = std::string(text) + "\r";
    std::string word(kTextAt, '\0');
    put16(word, 0x00, 0xA5EC);  // Word 8
    put16(word, 0x02, 0x00C1);  // the file format of Word 97
    put16(word, 0x04, 0x0000);
    put16(word, 0x06, 0x0409);  // English (United States)
    put16(word, 0x0A, 0x0200);  // the table stream is "1Table"
    put16(word, 0x0C, 0x00BF);
    put32(word, 0x18, kTextAt);
    // The end lies just past the paragraph mark: "wombat" runs from 0x400 to 0x407. It is set
    // before the padding below, which therefore does not count as text.
    put32(word, 0x1C, kTextAt + static_cast<std::uint32_t>(body.size()));
    word += body;
    // Filling up to 4096 bytes makes this a large stream with sectors of its own, while the table
    // stream of 512 bytes goes into the mini stream.
    word.resize(std::max<std::size_t>(word.size(), 4096), '\0');
    std::string table(512, '\0');
    return compoundFile({{"WordDocument", word}, {"1Table", table}});
}

std::string excelWorkbook(std::string_view text) {
    // Workbook globals (BOF, the sheet's entry, EOF) and one sheet holding one text cell.
    std::string sheet;
    record(sheet, 0x0809, biffBof(0x0010));
    // The used range, each end one past the last: rows 0 to 1, then columns 0 to 1, which is the
    // single cell.
    std::string dims;
    add32(dims, 0);
    add32(dims, 1);
    add16(dims, 0);
    add16(dims, 1);
    add16(dims, 0);
    record(sheet, 0x0200, dims);
    std::string label;
    add16(label, 0);  // row
    add16(label, 0);  // column
    add16(label, 15);  // cell format
    add16(label, static_cast<std::uint16_t>(text.size()));
    // Appended as a character on purpose: as a string literal it would be empty and add nothing.
    label += '\0';  // 8-bit characters
    label += text;
    record(sheet, 0x0204, label);
    record(sheet, 0x000A, "");

    const std::string name = "Sheet1";
    std::string globals;
    record(globals, 0x0809, biffBof(0x0005));
    const std::size_t boundAt = globals.size();
    std::string bound;
    add32(bound, 0);  // the sheet's BOF, set below
    add16(bound, 0);
    bound += static_cast<char>(name.size());
    bound += '\0';
    bound += name;
    record(globals, 0x0085, bound);
    record(globals, 0x000A, "");
    // Only now, with the globals complete, is the sheet's position known: 20 bytes of BOF, 18 of
    // sheet entry and 4 of EOF put it at 42. The 4 added to boundAt skips the record's type and
    // length.
    put32(globals, boundAt + 4, static_cast<std::uint32_t>(globals.size()));
    std::string workbook = globals + sheet;
    return compoundFile({{"Workbook", workbook}});
}

std::string wordXmlDocument(std::string_view text) {
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>" +
        xmlEscaped(text) + "</w:t></w:r></w:p></w:body></w:document>";
    // A reader goes from the relationships part to word/document.xml, so the target named there
    // and this entry name must stay the same.
    return zip({stored("[Content_Types].xml", types), stored("_rels/.rels", rels), stored("word/document.xml", document)});
}

std::string openDocumentText(std::string_view text) {
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:text><text:p>" +
        xmlEscaped(text) + "</text:p></office:text></office:body></office:document-content>";
    // The mimetype entry comes first and is stored unpacked, so that its text lies at a fixed
    // place: after 30 bytes of header and 8 of name, at byte 38.
    return zip({stored("mimetype", "application/vnd.oasis.opendocument.text"), stored("META-INF/manifest.xml", manifest),
                stored("content.xml", content)});
}

std::string portableDocument(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        // Parentheses delimit a PDF string and the backslash escapes, so these three need a
        // backslash before them.
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    const std::string content = "BT /F1 12 Tf 72 720 Td (" + escaped + ") Tj ET";
    // Object numbers follow from the position here: the first is 1. References such as "4 0 R"
    // depend on this order.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // The cross-reference table needs the byte where each object starts, so it is noted before
        // the object is appended.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // Entry 0 is the head of the free list and no object, hence one entry more than there are
    // objects: 6 for 5.
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        // Each entry must be exactly 20 bytes long, which the space before the line end completes:
        // 10 + 1 + 5 + 1 + 1 + 2.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string richText(std::string_view text) {
    // The text goes in unescaped, so it must hold no backslash or braces. The space after \fs24
    // ends that control word and is not part of the text.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 " + std::string(text) + "\\par}";
}

std::string unpackingWorkbook(std::size_t bytes) {
    const std::string_view unit = "<si><t>spreadsheet</t></si>";
    // The division rounds down: for 64 MiB the 27-byte unit is written 2485513 times, and the
    // opening and closing markup add 49 bytes. The shared strings are the archive's only part.
    return zip({deflated("xl/sharedStrings.xml", {{"<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst>", 1},
                                                  {unit, bytes / unit.size()},
                                                  {"</sst>", 1}})});
}

}  // namespace platform::search::testsupport
