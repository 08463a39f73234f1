// XslTemplate.h - a compiled XSLT 1.0 style sheet and its transformation.
//
// Compile once, transform many times (the old processor's template and processor in one). A
// style sheet that does not compile, and a transformation that fails (xsl:message with
// terminate="yes" included), raise ComError (err::Fail) whose description holds the processor's
// messages.
//
// Security: a transformation never writes a file, creates a folder or writes to the network.
// Reads (xsl:include, xsl:import, document()) are allowed as the Access given at compile time
// says; by default only files in the style sheet's own folder may be read, and no network
// address. The input document is never changed.
//
// Bounds: a style sheet of a few hundred bytes can build gigabytes over a tiny document, or run
// for hours, so every transformation is held to TransformBounds. What it holds at once for what
// it builds (the result tree, variables and their strings, the documents it reads, the output
// text) may not pass the larger of `allowance` and `factor` times the input document's size, and
// it may not run longer than `time`. Past either it is stopped at once: transform raises
// err::TooLarge or err::TooLong, whose description says which bound and how large it was, and
// nothing of the output is answered.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml/Access.h"
#include "platform/xml/Document.h"

namespace platform::xml {

// The bounds on one transformation (see above).
inline constexpr std::uint64_t kTransformAllowance = 64ull << 20;
inline constexpr std::uint64_t kTransformFactor = 64;
inline constexpr std::chrono::milliseconds kTransformTime{10000};

struct TransformBounds {
    std::uint64_t allowance = kTransformAllowance;
    std::uint64_t factor = kTransformFactor;
    std::chrono::milliseconds time = kTransformTime;
};

class XslTemplate {
public:
    XslTemplate();
    ~XslTemplate();
    XslTemplate(XslTemplate&&) noexcept;
    XslTemplate& operator=(XslTemplate&&) noexcept;
    XslTemplate(const XslTemplate&) = delete;
    XslTemplate& operator=(const XslTemplate&) = delete;

    // Reads may reach files of the style sheet's own folder (a style sheet without a file
    // address reads nothing).
    void compile(const Document& stylesheet);
    void compile(const Document& stylesheet, const Access& access);
    bool isCompiled() const;

    // String parameters, passed as literal text (a name given twice: the last value counts).
    // The output is UTF-8 text as the style sheet's xsl:output says (xml, html or text); an XML
    // declaration in it names the style sheet's output encoding.
    std::string transform(const Document& input,
                          const std::vector<std::pair<std::string, std::string>>& parameters = {}) const;

    // The bounds of the transformations to come (kTransform* until set).
    void setBounds(const TransformBounds& bounds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The old DOM's transformNode: compiles `stylesheet` (reads as XslTemplate::compile) and
// transforms `input` with it.
std::string transformNode(const Document& input, const Document& stylesheet);

}  // namespace platform::xml
