// Deliverable.cpp - the one source of the posting receiver's and the form parser's shared
// libraries; the component itself comes whole from its static library.
namespace scrivane::upload {
// Lets a loader check it has one of the upload components in hand.
extern "C" const char* vorpix_upload_component() { return "upload transfer components"; }
}  // namespace scrivane::upload
