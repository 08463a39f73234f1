// XmlEditor.h - the editor control of the XML editing tests: the control fixture's page with the
// real custom-tag feature, its collection and the Clean service plugged in, over an inline
// configuration that loads the test schemas (a memo and an article, the article active; tags
// without attribute fields, so that attributes change through the dialog only), and
// the user's answers to the dialogs the commands open.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/cleaning/CleanHtml.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/CustomTags.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"

namespace scrivane::testing {

inline std::string SchemaFixture(const std::string& name) {
    return (std::filesystem::path(VORPIX_TEST_DATA) / ".." / ".." / "xml" / "tests" / "data" / name)
        .lexically_normal()
        .string();
}

inline std::string XmlConfig(const std::string& docxml = {}) {
    const std::string schemas = docxml.empty() ? "<docxml enabled='true' reqfill='true' showroot='true'><loadsch>"
                                                     "<xsd src='" + SchemaFixture("memo.xsd") + "' ns='urn:memo'/>"
                                                     "<xsd src='" + SchemaFixture("article.xsd") +
                                                     "' ns='urn:article' status='active'/></loadsch></docxml>"
                                               : docxml;
    return "<config product='Scrivane' version='2' revision='1'><features><customtag>"
           "<taginsdlg enabled='true'/><tagpropdlg enabled='true'/><tagattrdlg enabled='true'/>"
           "<command name='cmdcusttaginsert'><caption>Insert Tag</caption></command>"
           "<command name='cmdcusttagprop'><caption>Tag Properties</caption></command>"
           "<command name='cmdcusttagattrs'><caption>Tag Attributes</caption></command>"
           "<tagdefinitions name='custtags'><tagdefault type='vertical' visible='true' ashow='false'/></tagdefinitions>" +
           schemas + "</customtag></features></config>";
}

// A document of the active article schema.
inline const std::string kArticle =
    "<?xml version=\"1.0\"?>\r\n<article xmlns=\"urn:article\"><title id=\"t1\">Spring</title></article>";

struct XmlEditor {
    ScrivanePage page{true, [this](CEditorClasses& classes) {
                          registerCleaning(classes);
                          registerCustomTags(classes);
                          classes.CustomTags = [this](CFramework& fw) {
                              return std::make_shared<CCustomTagsColl>(page.env.registry.get(), fw.Prompt());
                          };
                          classes.AddFeature("customtag", [this] {
                              auto f = std::make_shared<CCustomTagFeature>(page.env.registry.get());
                              f->ShowModal = [this](platform::ui::Form& form) {
                                  if (user) user(form);
                              };
                              return f;
                          });
                      }};
    Scrivane* control = nullptr;
    // What the user does in a dialog that a command shows.
    std::function<void(platform::ui::Form&)> user;

    explicit XmlEditor(const std::string& doc, const std::string& config = XmlConfig()) {
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", config);
        control = &page.create(&bag);
        control->setDocument(doc);
        control->Show();
        page.run([&] { return control->ReadySignalled(); });
    }
    ~XmlEditor() {
        CEditorClasses::Instance().AddFeature("customtag", [] { return std::make_shared<CCustomTagFeature>(); });
        registerCustomTags(CEditorClasses::Instance());
    }
    CFramework& fw() const { return *control->Framework(); }
    std::shared_ptr<CCustomTagFeature> feature() const {
        return std::dynamic_pointer_cast<CCustomTagFeature>(control->Features()->Item("customtag"));
    }
    CXMLService* xml() const { return dynamic_cast<CXMLService*>(fw().ServiceClass("CXMLService").get()); }
    std::shared_ptr<platform::dom::Document> dom() const { return fw().Editor()->HtmlDocument(); }
    // The caret into the first text that holds `text`; false when none does.
    bool caretIn(const std::string& text, std::size_t offset = 1) const {
        auto d = dom();
        if (!d || !d->body()) return false;
        for (platform::dom::Node* n = d->body(); n; n = n->nextInTree(d->body()))
            if (n->isText() && n->textContent().find(text) != std::string::npos) {
                d->selection().setRange({n->self(), offset}, {n->self(), offset});
                return true;
            }
        return false;
    }
    void exec(const std::string& cmd, const std::string& text = {}, std::int32_t data = 0) {
        control->ExecCommand(cmd, text, data);
    }
};

}  // namespace scrivane::testing
