// DisplayProperties.h - the editing component's display properties shown in the editing view.
//
// They change what the user sees while editing, never the document: with show-borders every
// table and cell is outlined (a table without a border is seen at all), with show-details every
// bookmark stands marked and every placeholder of a custom tag or server block shows the tag's
// name as written. An empty cell is always drawn a line high, so that it can be clicked into.
// The rules live in a style element of the page's own and act through classes on the page's
// root element; the model holds none of them.
#pragma once

#include <string>

namespace platform::dom {
class EditingComponent;
}

namespace platform::dom::qt {

// The script that shows the component's display properties in the page (its style element made
// on the first call).
std::string displayScript(const EditingComponent& component);

}  // namespace platform::dom::qt
