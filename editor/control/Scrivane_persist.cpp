// Scrivane_persist.cpp - the properties read from and written to the container's property bag,
// the page address worked out while reading, the page's cookies, and the values applied once the
// framework exists.
#include "editor/control/Scrivane.h"

#include <dlfcn.h>

#include <filesystem>

#include "editor/control/StepRunner.h"
#include "editor/foundation/FileFunctions.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using steps::Try;

using platform::com::Variant;
namespace vb = platform::vb;
namespace ff = modFileFunctions;

namespace {

// Moves the control's properties between the container's property bag, the member fields and the
// framework. ReadProperties fills the fields and works out the page's host and folder from the
// kind of container, which can happen before the framework exists. ApplyStoredProperties hands
// those values on and does nothing until m_fw is set, so it has to run after both. WriteProperties
// stores the fields back under the same names and defaults that reading uses.
std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
// The folder of the file this control's code was loaded from (the library, or the program).
std::string LibraryFolder() {
    // Looks up the module that holds this very function, so a control built as a library gets the
    // library's folder and not the program's.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) || !info.dli_fname) return {};
    std::error_code ec;
    // The error code form does not throw on a bad path; it gives an empty path and so an empty
    // folder.
    return std::filesystem::weakly_canonical(info.dli_fname, ec).parent_path().string();
}
}  // namespace

// Gives a new control its empty state. The applied configuration starts as "Default", the same
// text WriteProperties passes as that property's default.
void Scrivane::InitProperties() {
    m_strCookieParam.clear();
    srcPath_.clear();
    locale_.clear();
    xmlInfo_.clear();
    charSet_.clear();
    title_.clear();
    styleSheet_.clear();
    bodyStyle_.clear();
    wddx_.clear();
    hideAboutButton_ = false;
    readOnly_ = false;
    m_strAppliedConfig = "Default";
}

// Besides filling the fields, this sets m_bPropertiesRead, which makes CreateSourceView choose the
// hosted source view over the platform's box.
void Scrivane::ReadProperties(platform::ui::PropertyBag& bag) {
    m_bPropertiesRead = true;
    m_strPageHost.clear();
    m_strPageLocation.clear();
    m_strCookieParam.clear();
    // Stays in place when there is no site, or when the site knows neither a parent object nor a
    // type name; the page address then comes from the bag.
    std::string typeName = "errNoContainer";
    Try([&] {
        if (Site() && (Site()->ParentObject() || !Site()->ParentTypeName().empty())) typeName = Site()->ParentTypeName();
    });
    Try([&] {
        if (typeName == "HTMLDocument") {
            auto location = Site()->ParentObject()->get("Location").asObject();
            const std::string hostname = vb::CStr(location->get("Hostname"));
            if (!hostname.empty()) {
                std::string host = hostname;
                const std::string port = vb::CStr(location->get("Port"));
                // The port may come with or without its colon: "8080" and ":8080" both end as
                // ":8080" after the host name.
                if (!port.empty()) host += (port[0] == ':' ? "" : ":") + port;
                // Only the slashes are added, so the protocol has to bring its own colon, as in
                // "http:".
                host = vb::CStr(location->get("Protocol")) + "//" + host;
                m_strPageHost = host;
                m_strPageLocation = ff::AppendURL(host, ff::GetURLFolder(vb::CStr(location->get("PathName"))));
                // The page's cookies reach the control's transfers to its host, as the browser's
                // cookie store carried them there.
                Try([&] { m_strCookieParam = vb::CStr(Site()->ParentObject()->get("cookie")); });
            } else {
                // A page without a host name, such as one opened from disk, uses the folder of its
                // address as both host and location.
                m_strPageHost = m_strPageLocation = ff::GetURLFolder(vb::CStr(location->get("href")));
            }
        } else if (typeName == "errNoContainer") {
            // Page events wait until "ready".
            m_bRaiseEvents = false;
            const std::string href = vb::CStr(bag.ReadProperty("href", Variant("")));
            std::string scheme, host, port, path, query;
            ff::ParseURL(href, scheme, host, port, path, query);
            // With no host in the address its folder serves for both values, and the "cookie"
            // property is not read.
            if (host.empty()) {
                m_strPageHost = m_strPageLocation = ff::GetURLFolder(href);
            } else {
                if (!port.empty()) host += (port[0] == ':' ? "" : ":") + port;
                m_strPageHost = scheme + "//" + host;
                m_strPageLocation = ff::AppendURL(m_strPageHost, ff::GetURLFolder(path));
                m_strCookieParam = vb::CStr(bag.ReadProperty("cookie", Variant("")));
            }
        } else if (typeName == "frmTestApp" || typeName == "Form") {
            // These containers have no page address, so the folder of the control's own code
            // stands in as a file address.
            m_strPageHost = m_strPageLocation = "file://" + LibraryFolder() + "/";
        }
    });
    auto text = [&](const char* name, std::string& field, const char* def = "") {
        Try([&] { field = vb::CStr(bag.ReadProperty(name, Variant(def))); });
    };
    auto boolean = [&](const char* name, bool& field) {
        Try([&] { field = vb::CBool(bag.ReadProperty(name, Variant(false))); });
    };
    // Kept apart from srcPath_ until ApplyStoredProperties passes it through SrcPath.
    text("SrcPath", m_strSrcPathParam);
    text("Locale", locale_);
    text("Config", config_, "Default");
    // A missing property gives "Default", but one that is present and empty or only spaces becomes
    // "0".
    if (trimmed(config_).empty()) config_ = "0";
    text("BaseURL", baseURL_);
    // DocumentComplete applies the base address whenever it is not empty, so one made only of
    // spaces must become empty here.
    baseURL_ = trimmed(baseURL_);
    text("XmlInfo", xmlInfo_);
    boolean("HideAboutButton", hideAboutButton_);
    text("CharSet", charSet_);
    text("Title", title_);
    text("StyleSheet", styleSheet_);
    text("BodyStyle", bodyStyle_);
    boolean("ReadOnly", readOnly_);
    try {
        WDDX(vb::CStr(bag.ReadProperty("WDDX", Variant(""))));
    } catch (...) {
        platform::com::passOver("the control keeps the packet it had");
    }
}

// One try covers all the writes: the first that throws ends the rest, and the values before it
// stay in the bag.
void Scrivane::WriteProperties(platform::ui::PropertyBag& bag) {
    try {
        bag.WriteProperty("SrcPath", Variant(srcPath_), Variant(""));
        bag.WriteProperty("Locale", Variant(locale_), Variant(""));
        // Writes the configuration recorded as applied, not the text that ReadProperties put in
        // config_.
        bag.WriteProperty("Config", Variant(m_strAppliedConfig), Variant("Default"));
        bag.WriteProperty("XmlInfo", Variant(xmlInfo_), Variant(""));
        bag.WriteProperty("HideAboutButton", Variant(hideAboutButton_), Variant(false));
        bag.WriteProperty("CharSet", Variant(charSet_), Variant(""));
        bag.WriteProperty("Title", Variant(title_), Variant(""));
        bag.WriteProperty("StyleSheet", Variant(styleSheet_), Variant(""));
        bag.WriteProperty("BodyStyle", Variant(bodyStyle_), Variant(""));
        bag.WriteProperty("ReadOnly", Variant(readOnly_), Variant(false));
        bag.WriteProperty("WDDX", Variant(wddx_), Variant(""));
    } catch (...) {
        platform::com::passOver("the properties are written as far as they went");
    }
}

void Scrivane::ApplyStoredProperties() {
    if (!m_fw) return;
    try {
        // The slashes are turned before the framework gets the two addresses and before the host
        // is parsed out below.
        ff::ToForwardSlashes(m_strPageHost);
        ff::ToForwardSlashes(m_strPageLocation);
        m_fw->Hostname(m_strPageHost);
        m_fw->Location(m_strPageLocation);
        SrcPath(m_strSrcPathParam);
        if (!m_strCookieParam.empty()) SetPageCookies(m_strCookieParam, m_strPageHost);
        // Transfers made for the page (the media files' postings) carry its cookies to its host.
        std::string scheme, host, port, path, query;
        // Splits the bare host name from the address, since m_strPageHost also holds the protocol
        // and perhaps a port.
        ff::ParseURL(m_strPageHost, scheme, host, port, path, query);
        m_fw->PageCookieHost = host;
        // Must come after SetPageCookies, which fills pageCookies_.
        m_fw->PageCookies = pageCookies_;
        Locale(locale_);
        HideAboutButton(hideAboutButton_);
        CharSet(charSet_);
        Title(title_);
        StyleSheet(styleSheet_);
        BodyStyle(bodyStyle_);
    } catch (...) {
        platform::com::passOver("the properties are applied as far as they went");
    }
}

// The cookies the page gives when no container can hand them over; later requests to the page
// host made for the editor carry them.
void Scrivane::SetPageCookies(const std::string& text, const std::string&) {
    // Parts are added to those already in pageCookies_, so a second call with the same text would
    // list them twice.
    if (text.empty()) return;
    std::size_t start = 0;
    // Start may equal the length, which happens after a closing semicolon. "a=1; b=2;" gives "a=1"
    // and "b=2", then an empty last part that is dropped.
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Strips leading spaces only; a part made of nothing but spaces is erased whole and then
        // skipped.
        part.erase(0, part.find_first_not_of(' ') == std::string::npos ? part.size() : part.find_first_not_of(' '));
        if (!part.empty()) pageCookies_.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace scrivane
