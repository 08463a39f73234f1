// cManager_renderTexts.cpp - the administration texts that rendering writes into pages.
#include "cms/core/cManager.h"

#include "platform/asp/Server.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

namespace vb = platform::vb;

// An interface text in the administrator's language (English when its cell is empty), encoded
// for HTML text and attributes.
std::string cManager::encodedVocab(double labelId) {
    const std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    const std::string text = vb::TextOf(getVocab(language, labelId, 1));
    return server_ ? server_->HTMLEncode(text) : platform::asp::htmlEncode(text);
}

}  // namespace vorpix
