// PageRecord.h - the administration page record: one page's fields as the manager's getPage fills
// them, with the values of the empty record. cManager exposes each field as a pg property.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Variant.h"

namespace vorpix {

// 1 January 1900, midnight: what a workflow date without a value reads as.
inline constexpr platform::com::DateValue kNoDate{2.0};

struct PageRecord {
    bool exists = false;
    double pageId = -1;
    std::string nodeId;
    std::int16_t orderId = -1;
    std::string type;
    std::string title;
    std::string navigation;
    double previous = -1;
    double next = -1;
    double up = -1;
    std::int16_t online = -1;
    std::string onlineFrom;
    std::string onlineTo;
    std::string editStatus;
    std::int16_t lockStatus = -1;
    std::int16_t deleteStatus = -1;
    std::int16_t approveStatus = -1;
    std::string author;
    platform::com::DateValue authoringDate = kNoDate;
    std::string publisher;
    platform::com::DateValue publishingDate = kNoDate;
    std::string editor;
    platform::com::DateValue editingDate = kNoDate;
    std::string lockedBy;
    platform::com::DateValue lockingDate = kNoDate;
    std::string deletedBy;
    platform::com::DateValue deletingDate = kNoDate;
    std::string approvedBy;
    platform::com::DateValue approvingDate = kNoDate;
    std::int16_t templateId = -1;
    std::string templateFile;
    std::string templateName;
    std::int16_t stylesheetId = -1;
    std::string stylesheetFile;
    std::string stylesheetName;
    std::int16_t baseTemplateId = -1;
    std::string baseTemplateFile;
    std::string baseTemplateName;
    std::int16_t appId = -1;
    std::string appName;
    std::string appDesc;
    std::string appParamPublic;
    std::string appParamAdmin;
    std::string appURLpublic;
    std::string appURLadmin;
    double appSystemFolder = -1;
    std::string groups;  // group names as getPage fills them; page setup may put group ids here
    double loginPage = -1;
    std::int16_t breadcrumb = -1;
    std::int16_t dynMenu = -1;
    double totalHits = 0;
};

}  // namespace vorpix
