// OutputStream.h - the character writer of the printer and the output sink behind it.
//
// The printer writes character codes; PutOutputChar encodes them for the output encoding and
// hands each byte to the target: the run's document text or an open file. Either way every line
// feed is preceded by a carriage return, as text-mode output was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cleaner/engine/Options.h"

namespace scrivane::cleaner {

// Where the bytes go: a document text (the distinguished document-output target) or a file.
struct OutputTarget {
    std::string* documentText = nullptr;
    std::FILE* file = nullptr;
};

struct OutputStream {
    CharEncoding encoding = CharEncoding::Ascii;
    int state = 0;  // ISO-2022 escape state
    OutputTarget target;
};

void OutputSink(unsigned char byte, OutputTarget& target);
void PutOutputChar(std::uint32_t code, OutputStream& out);
// The same for a run of codes, and for `count` spaces; the bytes are exactly those that
// PutOutputChar would write one by one.
void PutOutputCodes(const std::uint32_t* codes, std::size_t count, OutputStream& out);
void PutOutputCodes(const char8_t* codes, std::size_t count, OutputStream& out);  // codes below 256
void PutOutputSpaces(std::size_t count, OutputStream& out);

}  // namespace scrivane::cleaner
