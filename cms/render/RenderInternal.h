// RenderInternal.h - what the members of cms/render share among themselves.
#pragma once

namespace vorpix::render {

// The key (platform::ado::holdAgainstWriters) that every unit deciding from a site's meta tag
// definitions holds: the saving and the deletion of a definition, and the saving of a page's
// value of one.
inline constexpr const char* kMetaTagDefinitions = "VORPIX_METADATA";

}  // namespace vorpix::render
