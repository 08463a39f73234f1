// SiteLibrary.h - what the start-up file's two events do, done by the host: the library's
// Setup.initApplication when the web application starts, Setup.initSession when a visitor's
// session starts.
//
// Both run with the object context bound to the calling thread (at application start a context
// holding only the Application and a Server); failures are raised as the library raises them.
#pragma once

namespace webhost {

// Makes the library's classes known by ProgID ("vorpix_3_1.cServer", ...), once, before anything
// creates them.
void registerLibrary();
void startApplication();
void startVisitorSession();

}  // namespace webhost
