// Attr.h - one attribute of an element, with how it was written.
//
// The reader remembers whether a value was quoted in its source, so that a document read and
// written back keeps its quoting (see HtmlWriter.h for the rules).
#pragma once

#include <string>

namespace platform::dom {

enum class AttrQuoting {
    Bare,      // a name without "=": a Boolean attribute such as nowrap or disabled
    Quoted,    // written with quotes in the source
    Unquoted,  // written without quotes in the source
    Set,       // set through the model: the writer decides by the value
};

struct Attr {
    std::string name;  // as written
    std::string value;
    AttrQuoting quoting = AttrQuoting::Set;
};

}  // namespace platform::dom
