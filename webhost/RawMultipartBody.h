// RawMultipartBody.h - keeps the body of a multipart/form-data post exactly as it came.
//
// The HTTP layer would take such a body apart itself, leaving no raw body, and it refuses the
// editor's uploads outright (their Content-Type writes a comma before "boundary"). The site's
// pages read the raw body instead: the upload receiver, the form parser, Request.BinaryRead. So
// the Content-Type of a multipart post is put aside before the body is read and put back before
// the phases run; handlers see the request as it was sent.
#pragma once

namespace httplib {
struct Request;
}

namespace webhost {

// Before the body is read (the HTTP layer's pre-routing step).
void holdBackMultipartType(httplib::Request& request);
// After the body was read, before the phases.
void restoreMultipartType(httplib::Request& request);

}  // namespace webhost
