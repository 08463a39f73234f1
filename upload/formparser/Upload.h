// Upload.h - the form parser of the administration's upload pages: reads a multipart/form-data
// body whole and offers its fields and files as a Form, as the request's own Form collection
// would for an ordinary form.
//
// The page calls OnStartPage with the request; the body is parsed at once. A field posted more
// than once under one name (any letter case) becomes one item whose Data joins the values with
// ", ". Client file names are kept as posted in "SourcePath", and "SourceFileName" is the plain
// file name after the last "\" or "/" (never "..", control characters or leading dots).
//
// A body that is not a well-formed multipart form (no delimiter line, a part without headers or
// without Content-Disposition, a quoted name or file name without its closing quote, headers
// longer than 16384 bytes, no closing delimiter line) raises 5 with a description saying which;
// the form then holds the items parsed before the fault. Nothing is ever written by parsing.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"
#include "upload/formparser/FormItem.h"
#include "upload/formparser/RequestSource.h"

namespace vorpix::upl {

class Upload {
public:
    // The body as text, without its closing delimiter line once parsed; "" before.
    const std::string& FormStringData() const { return formString_; }
    // The body's bytes as read.
    platform::com::Bytes FormByteData() const;
    Form& form() { return form_; }
    const Form& form() const { return form_; }

    void OnStartPage(RequestSource& request);

    // The library's own entry: parses a body already in hand.
    void parse(std::string body);

private:
    std::string bytes_;
    std::string formString_;
    Form form_;
};

}  // namespace vorpix::upl
