// ModuleFrame.cpp - creation of the module objects and their template loading.
#include "cms/modules/ModuleFrame.h"

#include "cms/core/HTMLTemplate.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

ModuleFrame::ModuleFrame(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    server_ = context_->server();
}

std::optional<std::string> ModuleFrame::loadModuleTemplate(std::int16_t templateId, std::string_view site,
                                                           std::string_view lang, bool publicView) {
    std::string file;
    {
        platform::ado::Recordset rs;
        rs.Open("select tpl_filename from VORPIX_TEMPLATES where tpl_id = " + std::to_string(templateId) +
                    " and tpl_system = 1",
                conn_);
        if (rs.Eof()) return std::nullopt;
        file = vb::Trim(vb::TextOf(rs.Fields("tpl_filename").Value()));
    }
    std::string path = vb::TextOf(application_->Value("vorpix_contentTemplates_dir")) + std::string(site) + "/" +
                       std::string(lang) + "/" + file;
    HTMLTemplate tpl(context_);
    if (!tpl.load(path)) return std::nullopt;
    tpl.replaceAllBlocks(publicView ? "vorpix_admin" : "vorpix_public", "");
    return tpl.strVal();
}

std::string ModuleFrame::htmlEncode(std::string_view text) const {
    return server_ ? server_->HTMLEncode(text) : platform::asp::htmlEncode(text);
}

}  // namespace vorpix
