// RenderInternal.h - what the members of cms/render share among themselves.
#pragma once

#include "cms/core/HeldParents.h"

namespace vorpix::render {

// The key (platform::ado::holdAgainstWriters) that every unit deciding from a site's meta tag
// definitions holds: the saving and the deletion of a definition, and the saving of a page's
// value of one. Every other writer of values (the page tree's units) holds it shared.
inline constexpr const char* kMetaTagDefinitions = parents::kMetaTags;

}  // namespace vorpix::render
