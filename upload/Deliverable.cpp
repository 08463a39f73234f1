// Deliverable.cpp - the one source of each upload deliverable's shared library; the component
// itself comes whole from its static library.
namespace scrivane::upload {
// Lets a loader check it has one of the upload components in hand.
extern "C" const char* vorpix_upload_component() { return "upload transfer components"; }
}  // namespace scrivane::upload
