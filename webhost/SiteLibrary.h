// SiteLibrary.h - what the start-up file's events do, done by the host: the library's
// Setup.initApplication when the web application starts, Setup.initSession when a visitor's
// session starts, Setup.endApplication when it stops; and Setup.keepApplication from time to time
// while it runs (ApplicationKeeper.h).
//
// All create "vorpix_3_1.Setup" by ProgID and call the member by name, as the start-up file
// does, so the host works with whichever copy of the library registered the classes
// (WebApplication::registerLibrary). Both run with the object context bound to the calling
// thread (at application start a context holding only the Application and a Server); failures
// are raised as the library raises them.
#pragma once

namespace webhost {

void startApplication();
void startVisitorSession();
void keepApplication();
void endApplication();

}  // namespace webhost
