// RegistryMembers.cpp - the design registries' and the application registry's members and
// properties called by name, as the administration pages call the objects they create by ProgID
// (MemberTable.h).
#include "cms/core/MemberTable.h"
#include "cms/sites/Application.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"

namespace vorpix {

using platform::com::Variant;

namespace {

using namespace byname;

// The members every design registry carries, then its own.
template <typename T>
typename MemberTable<T>::Methods registryMethods(typename MemberTable<T>::Methods own) {
    // Makes the three design registry classes and the application registry callable by member
    // name. The get, put and call members of an object hand the name to the one table of its
    // class, where the matching entry unpacks the argument list into typed values, calls the C++
    // member and returns a Variant. The design tables get their common methods from
    // registryMethods, and properties are made by field from a getter alone. The tables are shared
    // by all objects of a class, so an entry receives the object as a parameter and must keep
    // nothing of it.
    own.insert(own.begin(), {
                                {"connect", [](T& r, Args& a) { return r.connect(required(a, 0)), Variant(); }},
                                {"getNodeId", [](T& r, Args& a) { return Variant(r.getNodeId(number(a, 0))); }},
                                {"getPageId", [](T& r, Args& a) { return Variant(r.getPageId(text(a, 0))); }},
                            });
    // The list was taken by value, so the insertion changes only this call's copy. The common
    // entries now stand ahead of the class's own.
    return own;
}

// A record's read-only property.
template <typename T, typename V>
typename MemberTable<T>::Property field(V (T::*read)() const) {
    // The member pointer is captured by value, so the entry stays usable after this function has
    // returned. Only a reader is supplied, which is what makes the property read-only. T and V are
    // deduced from the getter, so one helper serves flags, numbers and texts, provided Variant can
    // be built from the type.
    return {[read](T& r) { return Variant((r.*read)()); }};
}

// The file and name lookups fall back to "L" when their second argument is left out. The
// deletion's second argument falls back to 0, the value with which deleteRegistryItem writes no
// audit entry.
const MemberTable<Template>& templateMembers() {
    using T = Template;
    // Built on the first call and kept until the program ends; the language guarantees that
    // simultaneous first calls build it once. A new public method of Template must be entered here
    // by hand to be reachable by name.
    static const MemberTable<T> table(
        registryMethods<T>({
            {"checkTemplate",
             [](T& r, Args& a) { return Variant(r.checkTemplate(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4))); }},
            {"delTemplate", [](T& r, Args& a) { return Variant(r.delTemplate(shortInt(a, 0), shortInt(a, 1, 0))); }},
            {"getTemplate", [](T& r, Args& a) { return Variant(r.getTemplate(shortInt(a, 0))); }},
            {"getTemplateFile", [](T& r, Args& a) { return Variant(r.getTemplateFile(text(a, 0), text(a, 1, "L"))); }},
            {"getTemplateId", [](T& r, Args& a) { return Variant(r.getTemplateId(text(a, 0), text(a, 1), text(a, 2))); }},
            {"getTemplateList", [](T& r, Args& a) { return r.getTemplateList(text(a, 0), text(a, 1), shortInt(a, 2)); }},
            {"getTemplateName", [](T& r, Args& a) { return Variant(r.getTemplateName(text(a, 0), text(a, 1, "L"))); }},
        }),
        {
            {"tplExists", field(&T::tplExists)},
            {"tplSite", field(&T::tplSite)},
            {"tplLang", field(&T::tplLang)},
            {"tplName", field(&T::tplName)},
            {"tplDescription", field(&T::tplDescription)},
            {"tplFilename", field(&T::tplFilename)},
            {"tplSystem", field(&T::tplSystem)},
            {"tplSource", field(&T::tplSource)},
        });
    // The reference stays valid after the return because the table is static.
    return table;
}

// Differs from the template table in two places: the list takes no third argument, and there is no
// system property, in line with the null systemColumn of kStylesheetKind.
const MemberTable<StyleSheet>& styleSheetMembers() {
    using T = StyleSheet;
    // registryMethods needs its type written out, since T cannot be deduced from a braced list
    // passed as a nested type of MemberTable. The list method's result is handed on as it is,
    // while the other results are wrapped in a Variant.
    static const MemberTable<T> table(
        registryMethods<T>({
            {"checkStylesheet",
             [](T& r, Args& a) { return Variant(r.checkStylesheet(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4))); }},
            {"delStylesheet", [](T& r, Args& a) { return Variant(r.delStylesheet(shortInt(a, 0), shortInt(a, 1, 0))); }},
            {"getStylesheet", [](T& r, Args& a) { return Variant(r.getStylesheet(shortInt(a, 0))); }},
            {"getStylesheetFile", [](T& r, Args& a) { return Variant(r.getStylesheetFile(text(a, 0), text(a, 1, "L"))); }},
            {"getStylesheetId",
             [](T& r, Args& a) { return Variant(r.getStylesheetId(text(a, 0), text(a, 1), text(a, 2))); }},
            {"getStylesheetList", [](T& r, Args& a) { return r.getStylesheetList(text(a, 0), text(a, 1)); }},
            {"getStylesheetName", [](T& r, Args& a) { return Variant(r.getStylesheetName(text(a, 0), text(a, 1, "L"))); }},
        }),
        {
            {"ssExists", field(&T::ssExists)},
            {"ssSite", field(&T::ssSite)},
            {"ssLang", field(&T::ssLang)},
            {"ssName", field(&T::ssName)},
            {"ssDescription", field(&T::ssDescription)},
            {"ssFilename", field(&T::ssFilename)},
            {"ssSource", field(&T::ssSource)},
        });
    return table;
}

// Has the same shape as the style sheet table, so a change to the common pattern, such as a
// default argument, has to be made in both, and in the template table as well.
const MemberTable<BaseTemplate>& baseTemplateMembers() {
    using T = BaseTemplate;
    // The numbers in the entries are zero-based argument positions: the check reads 0 to 4, and
    // the id lookup 0 to 2. They must follow the parameter order of the C++ member, because most
    // parameters are texts and a swap would compile.
    static const MemberTable<T> table(
        registryMethods<T>({
            {"checkBaseTemplate",
             [](T& r, Args& a) { return Variant(r.checkBaseTemplate(text(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4))); }},
            {"delBaseTemplate", [](T& r, Args& a) { return Variant(r.delBaseTemplate(shortInt(a, 0), shortInt(a, 1, 0))); }},
            {"getBaseTemplate", [](T& r, Args& a) { return Variant(r.getBaseTemplate(shortInt(a, 0))); }},
            {"getBaseTemplateFile",
             [](T& r, Args& a) { return Variant(r.getBaseTemplateFile(text(a, 0), text(a, 1, "L"))); }},
            {"getBaseTemplateId",
             [](T& r, Args& a) { return Variant(r.getBaseTemplateId(text(a, 0), text(a, 1), text(a, 2))); }},
            {"getBaseTemplateList", [](T& r, Args& a) { return r.getBaseTemplateList(text(a, 0), text(a, 1)); }},
            {"getBaseTemplateName",
             [](T& r, Args& a) { return Variant(r.getBaseTemplateName(text(a, 0), text(a, 1, "L"))); }},
        }),
        {
            {"btplExists", field(&T::btplExists)},
            {"btplSite", field(&T::btplSite)},
            {"btplLang", field(&T::btplLang)},
            {"btplName", field(&T::btplName)},
            {"btplDescription", field(&T::btplDescription)},
            {"btplFilename", field(&T::btplFilename)},
            {"btplSource", field(&T::btplSource)},
        });
    return table;
}

// Does not use registryMethods, because that would also enter getNodeId and getPageId, which this
// table does not offer. Lookups differ from the design registries too: the id is found by one text
// without site or language, and the name by a number instead of a text and a mode.
const MemberTable<Application>& applicationMembers() {
    using T = Application;
    // The connect entry uses the comma operator to run the call first and then answer an empty
    // Variant, so that it has a value to return like every other entry.
    static const MemberTable<T> table(
        {
            {"connect", [](T& r, Args& a) { return r.connect(required(a, 0)), Variant(); }},
            {"delApplication", [](T& r, Args& a) { return Variant(r.delApplication(shortInt(a, 0), shortInt(a, 1, 0))); }},
            {"getApplication", [](T& r, Args& a) { return Variant(r.getApplication(shortInt(a, 0))); }},
            {"getApplicationId", [](T& r, Args& a) { return Variant(r.getApplicationId(text(a, 0))); }},
            {"getApplicationList", [](T& r, Args& a) { return r.getApplicationList(shortInt(a, 0)); }},
            {"getApplicationName", [](T& r, Args& a) { return Variant(r.getApplicationName(shortInt(a, 0))); }},
        },
        {
            {"appExists", field(&T::appExists)},
            {"appName", field(&T::appName)},
            {"appDescription", field(&T::appDescription)},
            {"appURLPublic", field(&T::appURLPublic)},
            {"appURLAdmin", field(&T::appURLAdmin)},
            {"appURLPublish", field(&T::appURLPublish)},
            {"appSystem", field(&T::appSystem)},
        });
    return table;
}

}  // namespace

// The three members of each class only forward to its table. They are defined here because the
// table functions are local to this source file.
Variant Template::get(std::string_view name) { return templateMembers().get(*this, name); }
// The table holds only properties made by field, none of which supplies a writer.
void Template::put(std::string_view name, const Variant& value) { templateMembers().put(*this, name, value); }
// The caller's own argument vector is passed on, not a copy.
Variant Template::call(std::string_view name, std::vector<Variant>& args) { return templateMembers().call(*this, name, args); }

Variant StyleSheet::get(std::string_view name) { return styleSheetMembers().get(*this, name); }
void StyleSheet::put(std::string_view name, const Variant& value) { styleSheetMembers().put(*this, name, value); }
// Methods and properties sit in separate lists of the table; this reaches the methods, get the
// properties.
Variant StyleSheet::call(std::string_view name, std::vector<Variant>& args) {
    return styleSheetMembers().call(*this, name, args);
}

Variant BaseTemplate::get(std::string_view name) { return baseTemplateMembers().get(*this, name); }
void BaseTemplate::put(std::string_view name, const Variant& value) { baseTemplateMembers().put(*this, name, value); }
// A method added to registryMethods becomes callable here and on the other two design classes at
// once, but not on Application.
Variant BaseTemplate::call(std::string_view name, std::vector<Variant>& args) {
    return baseTemplateMembers().call(*this, name, args);
}

// Application is the registry class of this namespace, not the platform's ASP Application object
// that holds the folder settings.
Variant Application::get(std::string_view name) { return applicationMembers().get(*this, name); }
void Application::put(std::string_view name, const Variant& value) { applicationMembers().put(*this, name, value); }
// Reaches only the methods in its own table, where even connect is entered separately.
Variant Application::call(std::string_view name, std::vector<Variant>& args) {
    return applicationMembers().call(*this, name, args);
}

}  // namespace vorpix
