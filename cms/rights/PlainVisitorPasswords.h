// PlainVisitorPasswords.h - turns the plain-text visitor passwords left by older installations
// into salted hashes in one pass.
//
// VisitorPassword.h upgrades a plain row when its visitor next logs in; until then the row holds
// the password in the clear, and so does everything that reads it (cServer.getUserPassword
// answers the stored text). The upgrade program calls this right after it has copied
// VORPIX_USERS, so that no plain password is left waiting for a login that may never come.
#pragma once

#include "platform/com/Variant.h"

namespace vorpix::rights {

// Replaces every non-empty VORPIX_USERS.password that is no hash (PasswordHash.h) by the visitor
// hash of the same text (visitorPasswordHash), each row only while it still holds that text.
// Runs on `conn` (an open connection or a connection text); answers the rows replaced. A failure
// is raised as the data layer's error; rows replaced before it stay replaced (each is whole).
int hashPlainVisitorPasswords(const platform::com::Variant& conn);

}  // namespace vorpix::rights
