// Startup.h - bringing an installation up before the host listens.
//
// In this order: the installation folder becomes the working folder (relative paths of the
// start-up file, such as a SQLite file or an install path ".", mean paths inside it); the
// Application lines of its global.asa are stored in the Application store; the host takes its
// hold on the folder (refused while a program writes into it: cms/core/InstallationUse.h); the
// server library registers its classes (WebApplication::registerLibrary); Setup.initApplication
// runs once; the public web root it derives (Application "vorpix_root_path") must exist.
// The answer is empty on success, else one line saying what is wrong; it never carries a value
// of the start-up file, which holds the database password.
#pragma once

#include <string>

#include "webhost/WebApplication.h"

namespace webhost {

std::string startWebApplication(WebApplication& app);

}  // namespace webhost
