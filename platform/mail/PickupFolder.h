// PickupFolder.h - mails written as .eml files into a folder that the machine's mail service
// empties.
//
// Each mail becomes one new file "<time>-<random>.eml" holding the MIME text. It is written
// under a hidden temporary name first and renamed when whole, so a service watching the folder
// never reads half a mail. The folder is made when it does not exist.
#pragma once

#include <filesystem>

#include "platform/mail/MailTransport.h"

namespace platform::mail {

class PickupFolder : public MailTransport {
public:
    explicit PickupFolder(std::filesystem::path folder);

    // Raises MailError::Pickup, with the folder's path and the system's reason, when the file
    // cannot be written; nothing is left behind then.
    void deliver(const Envelope& envelope, const std::string& mimeText) override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace platform::mail
