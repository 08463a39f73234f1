// DocumentFixtures.h - small office documents written byte by byte for the catalog's tests: each
// holds the given text in the least of its format that the extractors read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::search::testsupport {

std::string wordDocument(std::string_view text);     // .doc: a compound file with a Word 97 text stream
std::string excelWorkbook(std::string_view text);    // .xls: a compound file with one BIFF8 sheet, one cell
std::string wordXmlDocument(std::string_view text);  // .docx: a zip of the WordprocessingML parts
std::string openDocumentText(std::string_view text); // .odt: a zip of the OpenDocument text parts
std::string portableDocument(std::string_view text); // .pdf: one page, one line in a standard font
std::string richText(std::string_view text);         // .rtf
// .xlsx: a workbook whose shared strings unpack to about `bytes` bytes (the word "spreadsheet"
// over and over) from an archive of a few hundredths of that.
std::string unpackingWorkbook(std::size_t bytes);

}  // namespace platform::search::testsupport
