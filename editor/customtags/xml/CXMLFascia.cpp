// CXMLFascia.cpp - the XML facade: forwarders to the XML service, the element data object of the
// selection and its write-back, and access by name.
#include "editor/customtags/xml/CXMLFascia.h"

#include "editor/cleaning/CleanHtml.h"
#include "editor/commands/DhtmlSel.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/customtags/CustomTagDialogs.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLData.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FasciaProperties.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/TableService.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/Element.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;

// Gives scripts one entry point to XML work on the edited document, passing most requests to the
// XML service and answering empty values while there is none. Init supplies the editor and
// helpers, while the service arrives separately through AddService. For a selected tag, ActiveTag
// binds a data object to the record and its placeholder element; the script changes that object,
// and ApplyTag writes it back, either as new markup or as changed attributes. A changed schema
// raises a clean command through the framework. Member names are resolved in get, put and call.
bool CXMLFascia::Init(CDhtmlEdit* editor, std::shared_ptr<CDOMFilterService> domFilter,
                      std::shared_ptr<CTableService> table, std::shared_ptr<CCleanHtml> clean, CFramework* framework) {
    domFilter_ = std::move(domFilter);
    table_ = std::move(table);
    clean_ = std::move(clean);
    framework_ = framework;
    // The helpers above are stored even when this fails, and an editor from an earlier Init stays
    // in place.
    if (!editor) return false;
    editor_ = editor;
    return true;
}

void CXMLFascia::ReleaseReferences() {
    xml_.reset();
    domFilter_.reset();
    table_.reset();
    clean_.reset();
    // Drops the facade's own hold on the data object; a script that still has a reference keeps it
    // alive.
    activeData_.reset();
    framework_ = nullptr;
}

void CXMLFascia::AddService(const std::shared_ptr<IService>& service) {
    if (!service || service->ServiceName() != "CXMLService") return;
    // A service may be a wrapper, so its inner object is preferred and the service itself is the
    // fallback. If the cast fails, the service in use stays.
    auto xml = std::dynamic_pointer_cast<CXMLService>(service->ServiceObject() ? service->ServiceObject() : service);
    if (!xml) return;
    xml_ = xml;
    // Setting the base location may fail without undoing the registration: xml_ is already
    // assigned and remains usable.
    try {
        xml_->BaseLocation(editor_ ? editor_->BaseURL() : std::string());
    } catch (...) {
        platform::com::passOver("the XML service keeps its base location");
    }
    // The data object holds a plain pointer to the service, so it must be moved to the new one
    // once the old one has been let go.
    if (activeData_) activeData_->XMLService(xml_.get());
}

// Does nothing without a framework, so schema changes still take effect, just without the clean
// command.
void CXMLFascia::RaiseClean() {
    if (framework_) framework_->RaiseExecCommand("cmdclean", "", 1);
}

std::string CXMLFascia::ActiveSchema() { return xml_ ? xml_->CurrentNameSpace() : std::string(); }

void CXMLFascia::ActiveSchema(const std::string& value) {
    if (!xml_) return;
    const std::string ns = vb::Trim(value);
    // Setting the namespace already in use ends here, which avoids a needless clean of the
    // document.
    if (ns == xml_->CurrentNameSpace()) return;
    xml_->CurrentNameSpace(ns);
    // The clean is raised only if the service reports no error and really took the namespace; a
    // refused schema leaves the document alone.
    if (xml_->ErrorCode() == 0 && xml_->CurrentNameSpace() == ns) RaiseClean();
}

std::string CXMLFascia::XmlHeader() { return xml_ ? xml_->XmlHeader() : std::string(); }
void CXMLFascia::XmlHeader(const std::string& v) {
    if (xml_) xml_->XmlHeader(v);
}
bool CXMLFascia::ShowRootTag() const { return xml_ && xml_->ShowRootTag(); }
void CXMLFascia::ShowRootTag(bool v) {
    if (xml_) xml_->ShowRootTag(v);
}
std::string CXMLFascia::TransformOnLoad() { return xml_ ? xml_->TransformOnLoad() : std::string(); }
void CXMLFascia::TransformOnLoad(const std::string& v) {
    if (xml_) xml_->TransformOnLoad(v);
}
// The save side is stored in the service under TransformOutput; the getter and setter must use the
// same member.
std::string CXMLFascia::TransformOnSave() { return xml_ ? xml_->TransformOutput() : std::string(); }
void CXMLFascia::TransformOnSave(const std::string& v) {
    if (xml_) xml_->TransformOutput(v);
}
std::string CXMLFascia::RootTag() const { return xml_ ? xml_->RootTag() : std::string(); }
void CXMLFascia::RootTag(const std::string& v) {
    if (xml_) xml_->RootTag(v);
}
bool CXMLFascia::IsElementDefined(const std::string& element) {
    try {
        return xml_ && xml_->IsElementDefined(element);
    } catch (...) {
        return false;
    }
}

bool CXMLFascia::AddSchema(const std::string& location, const std::string& ns) {
    if (!xml_) return false;
    const bool added = xml_->AddSchema(vb::Trim(location), vb::Trim(ns));
    // A schema that was not added raises no clean.
    if (added) RaiseClean();
    return added;
}

bool CXMLFascia::SchemaExists(const std::string& ns) { return xml_ && xml_->SchemaExists(vb::Trim(ns)); }
// Passes "*" in place of a namespace to ask about schemas in general.
bool CXMLFascia::AnySchemasLoaded() { return xml_ && xml_->SchemaExists("*"); }

std::string CXMLFascia::AvailableSchemas(const std::string& delimiter) {
    if (!xml_) return {};
    StringList list = xml_->ValidSchemas();
    std::string d = delimiter;
    return list ? modHtml::JoinCollection(&*list, d) : std::string();
}

// False covers a missing service and an exception as well as a failed validation, so the result
// alone does not tell them apart.
bool CXMLFascia::Validate(const std::string& document, const std::string& schema, const std::string& ns) {
    try {
        return xml_ && xml_->Validate(document, vb::Trim(schema), vb::Trim(ns));
    } catch (...) {
        return false;
    }
}

std::string CXMLFascia::Transform(const std::string& document, const std::string& xslt) {
    if (!xml_) return {};
    try {
        std::string d = document;
        // An empty document argument stands for the one in the editor. Without an editor the empty
        // text is transformed as it is.
        if (d.empty() && editor_) d = editor_->ReadDocumentHtml();
        return xml_->TransformDocument(d, vb::Trim(xslt));
    } catch (...) {
        return {};
    }
}

std::string CXMLFascia::BuildErrorDescEng() const { return xml_ ? xml_->BuildErrorDescEng() : std::string(); }

// Builds the template with FillRequired switched on for the duration of the call. The exception is
// caught inside, so the restoring line below runs on failure too and the service does not keep the
// changed setting.
std::string CXMLFascia::DocumentTemplate() {
    if (!xml_) return {};
    const bool remembered = xml_->FillRequired();
    xml_->FillRequired(true);
    std::string text;
    try {
        text = xml_->DocumentTemplate("");
    } catch (...) {
        platform::com::passOver("the document template is taken as empty");
    }
    xml_->FillRequired(remembered);
    return text;
}

// Climbs from the selected element to the nearest one with a non-empty ctagnomen attribute,
// stopping at body. Outside such an element the result is therefore the body, and null comes back
// only without an editor or selection, or if the chain of parents ends first.
platform::dom::ElementPtr CXMLFascia::FindTagElement() const {
    if (!editor_ || !editor_->Selection()) return nullptr;
    for (platform::dom::ElementPtr e = editor_->Selection()->Element(); e;) {
        if (vb::LCase(e->tagName()) == "body" || !e->attribute("ctagnomen").empty()) return e;
        platform::dom::Element* parent = e->parentElement();
        // The parent arrives as a plain pointer; self() gives the owning one, which keeps the
        // element alive for the caller.
        e = parent ? std::static_pointer_cast<platform::dom::Element>(parent->self()) : nullptr;
    }
    return nullptr;
}

void CXMLFascia::SelectElement(const platform::dom::ElementPtr& element) const {
    try {
        auto doc = editor_ ? editor_->HtmlDocument() : nullptr;
        if (doc && element) doc->selection().selectControls({element});
    } catch (...) {
        platform::com::passOver("the selection stays as it is");
    }
}

// Hands out one object that is bound again on each call, so a reference from an earlier call shows
// the new selection as well. Outside XML mode, or without the tag collection, the answer is null.
std::shared_ptr<CXMLData> CXMLFascia::ActiveTag() {
    try {
        if (!domFilter_) return nullptr;
        CCustomTagsColl* tags = CustomTagsOf(domFilter_.get());
        if (!tags || !tags->XmlMode()) return nullptr;
        if (!activeData_) activeData_ = std::make_shared<CXMLData>();
        auto tag = std::dynamic_pointer_cast<CCustomTag>(tags->SelectedTag(editor_));
        activeData_->Init(xml_.get(), tag, domFilter_, clean_, FindTagElement(), editor_);
        // Init leaves the service pointer alone when no tag is selected, so it is set here for
        // that case.
        activeData_->XMLService(xml_.get());
        return activeData_;
    } catch (...) {
        return nullptr;
    }
}

// Makes a separate object that later ActiveTag calls do not rebind. It holds the same record and
// element as its source, so a setting changed through one is seen through the other. Content text
// that was set but not applied is not carried over.
std::shared_ptr<CXMLData> CXMLFascia::DuplicateTag(const std::shared_ptr<CXMLData>& tag) {
    if (!tag || !tag->IsValid()) return nullptr;
    auto copy = std::make_shared<CXMLData>();
    copy->Init(xml_.get(), tag->TagRecord(), domFilter_, clean_, tag->Element(), editor_);
    return copy;
}

// Takes one of two ways. If content was set, the element is rebuilt from name, attributes and
// content; otherwise just the attributes of the placeholder are modified. Data whose placeholder
// is gone from the document is refused, and any exception gives false.
bool CXMLFascia::ApplyTag(const std::shared_ptr<CXMLData>& data) {
    try {
        if (!data || !data->IsValid()) return false;
        platform::dom::ElementPtr element = data->Element();
        if (data->ContentSet()) {
            // Name x, attributes a='1' and content hi give <x a='1'>hi</x>. Attributes() answers
            // decoded text, as markup needs it.
            std::string markup = "<" + data->TagName() + " " + data->Attributes() + ">" + data->Content() + "</" +
                                 data->TagName() + ">";
            if (element && editor_) {
                editor_->ReadyHtmlForDOM(markup);
                // Read after ReadyHtmlForDOM, because the id has to be the one in the markup that
                // enters the document. The record takes it over so that IsValid can find the new
                // element later.
                const std::string id = modParseHtml::GetAttribute(markup, "id", 1);
                if (data->TagRecord()) data->TagRecord()->ElementId(id);
                element->setOuterHTML(markup);
                auto doc = editor_->HtmlDocument();
                // Setting the outer HTML replaces the element, so the old pointer no longer refers
                // to a node in the document; the new one is looked up by its id.
                data->Element(doc ? doc->getElementById(id) : nullptr);
                SelectElement(data->Element());
            }
            // Drops the stored text, so the next Content read comes from the document and a second
            // ApplyTag does not rebuild the element again.
            data->ContentSet(false);
            return true;
        }
        CCustomTagsColl* tags = CustomTagsOf(domFilter_.get());
        if (!tags || !data->Tag()) return false;
        // The write-back encodes the attributes for the placeholder: it takes them plain.
        CCustomTag plain;
        plain.CopyTag(*data->Tag());
        plain.ElementId(data->Tag()->ElementId());
        // Decoded text goes into this local record and not into the one data holds, whose getter
        // expects encoded text and would decode it a second time.
        plain.Attributes(data->Attributes());
        tags->ModifyTagAttributes(plain, editor_, table_.get(), element.get());
        return true;
    } catch (...) {
        return false;
    }
}

// ---- Dispatch

Variant CXMLFascia::get(std::string_view n) {
    using modFasciaProperties::IsMember;
    if (IsMember(n, "ActiveSchema")) return Variant(ActiveSchema());
    if (IsMember(n, "XmlHeader")) return Variant(XmlHeader());
    if (IsMember(n, "ShowRootTag")) return Variant(ShowRootTag());
    if (IsMember(n, "TransformOnLoad")) return Variant(TransformOnLoad());
    if (IsMember(n, "TransformOnSave")) return Variant(TransformOnSave());
    if (IsMember(n, "RootTag")) return Variant(RootTag());
    // Without a service the error members answer 0 or empty text, which looks the same as no
    // error.
    if (IsMember(n, "ErrorCode")) return Variant(xml_ ? xml_->ErrorCode() : 0);
    if (IsMember(n, "ErrorReason")) return Variant(xml_ ? xml_->ErrorReason() : std::string());
    if (IsMember(n, "ErrorLine")) return Variant(xml_ ? xml_->ErrorLine() : 0);
    if (IsMember(n, "ErrorPos")) return Variant(xml_ ? xml_->ErrorPos() : 0);
    if (IsMember(n, "ErrorFilePos")) return Variant(xml_ ? xml_->ErrorFilePos() : 0);
    if (IsMember(n, "ErrorSrcText")) return Variant(xml_ ? xml_->ErrorSrcText() : std::string());
    if (IsMember(n, "ErrorURL")) return Variant(xml_ ? xml_->ErrorURL() : std::string());
    if (IsMember(n, "ObjectName")) return Variant(ObjectName());
    if (IsMember(n, "FeatureName")) return Variant(FeatureName());
    platform::com::raise(platform::com::err::NotSupported);
}

void CXMLFascia::put(std::string_view n, const Variant& v) {
    using modFasciaProperties::IsMember;
    if (IsMember(n, "ActiveSchema")) return ActiveSchema(vb::TextOf(v));
    if (IsMember(n, "XmlHeader")) return XmlHeader(vb::TextOf(v));
    if (IsMember(n, "ShowRootTag")) return ShowRootTag(vb::CBool(v));
    if (IsMember(n, "TransformOnLoad")) return TransformOnLoad(vb::TextOf(v));
    if (IsMember(n, "TransformOnSave")) return TransformOnSave(vb::TextOf(v));
    if (IsMember(n, "RootTag")) return RootTag(vb::TextOf(v));
    // Without a service the remaining names are ignored, unknown ones included; NotSupported is
    // raised for them only when there is one.
    if (!xml_) return;
    if (IsMember(n, "ErrorCode")) return xml_->ErrorCode(vb::CLng(v));
    if (IsMember(n, "ErrorReason")) return xml_->ErrorReason(vb::TextOf(v));
    if (IsMember(n, "ErrorLine")) return xml_->ErrorLine(vb::CLng(v));
    if (IsMember(n, "ErrorPos")) return xml_->ErrorPos(vb::CLng(v));
    if (IsMember(n, "ErrorFilePos")) return xml_->ErrorFilePos(vb::CLng(v));
    if (IsMember(n, "ErrorSrcText")) return xml_->ErrorSrcText(vb::TextOf(v));
    if (IsMember(n, "ErrorURL")) return xml_->ErrorURL(vb::TextOf(v));
    platform::com::raise(platform::com::err::NotSupported);
}

Variant CXMLFascia::call(std::string_view n, std::vector<Variant>& args) {
    using modFasciaProperties::IsMember;
    auto text = [&](std::size_t i) { return i < args.size() ? vb::TextOf(args[i]) : std::string(); };
    // A missing argument, a plain value or an object of another type all become null, which
    // DuplicateTag answers with null and ApplyTag with false.
    auto data = [&](std::size_t i) {
        return i < args.size() && args[i].isObject() ? std::dynamic_pointer_cast<CXMLData>(args[i].asObject())
                                                     : nullptr;
    };
    try {
        if (IsMember(n, "IsElementDefined")) return Variant(IsElementDefined(text(0)));
        if (IsMember(n, "AddSchema")) return Variant(AddSchema(text(0), text(1)));
        if (IsMember(n, "SchemaExists")) return Variant(SchemaExists(text(0)));
        if (IsMember(n, "AnySchemasLoaded")) return Variant(AnySchemasLoaded());
        if (IsMember(n, "AvailableSchemas")) return Variant(AvailableSchemas(text(0)));
        if (IsMember(n, "Validate")) return Variant(Validate(text(0), text(1), text(2)));
        if (IsMember(n, "ActiveTag")) return Variant(platform::com::ObjectRef(ActiveTag()));
        if (IsMember(n, "DuplicateTag")) return Variant(platform::com::ObjectRef(DuplicateTag(data(0))));
        if (IsMember(n, "ApplyTag")) return Variant(ApplyTag(data(0)));
        if (IsMember(n, "Transform")) return Variant(Transform(text(0), text(1)));
        if (IsMember(n, "BuildErrorDescEng")) return Variant(BuildErrorDescEng());
        if (IsMember(n, "DocumentTemplate")) return Variant(DocumentTemplate());
        if (IsMember(n, "setProperty"))
            return modFasciaProperties::SetProperty(*this, text(0), args.size() > 1 ? args[1] : Variant()), Variant();
        if (IsMember(n, "getProperty")) return modFasciaProperties::GetProperty(*this, text(0));
        if (IsMember(n, "getPropertyString")) return Variant(modFasciaProperties::GetPropertyString(*this, text(0)));
        if (IsMember(n, "getPropertyInteger")) return Variant(modFasciaProperties::GetPropertyInteger(*this, text(0)));
        if (IsMember(n, "getPropertyBoolean")) return Variant(modFasciaProperties::GetPropertyBoolean(*this, text(0)));
    } catch (...) {
        // An exception from any method above reaches the script as an empty value.
        return {};
    }
    // Stands outside the try block, so NotSupported for an unknown name still reaches the caller
    // instead of turning into an empty value.
    return get(n);
}

}  // namespace scrivane
