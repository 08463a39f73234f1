// SchemaStoreRegistration_test.cpp - registering schemas by namespace, re-registering, the
// retry under the schema's own namespace, unregistered namespaces, bad schemas, the root
// element, and a store that could not be made.
#include <gtest/gtest.h>

#include "StoreTest.h"
#include "platform/xml/XmlError.h"

using namespace scrivane::schemastore;
using storetest::fixture;
using storetest::items;
using storetest::Scratch;

TEST(SchemaStoreRegistration, RegisterAndReRegisterByNamespace) {
    SchemaStore s;
    EXPECT_FALSE(s.SchemaExists("*"));
    EXPECT_EQ(items(s.ValidSchemas()), std::vector<std::string>{"<none>"});

    EXPECT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0) << s.ErrDesc();
    EXPECT_EQ(s.CurrentSchemaId(), 1);
    EXPECT_EQ(s.CurrentNameSpace(), "urn:store");
    EXPECT_EQ(s.CurrentElement(), "doc") << "the new schema's root is selected";
    EXPECT_TRUE(s.SchemaExists("*"));
    EXPECT_TRUE(s.SchemaExists("urn:store"));
    EXPECT_FALSE(s.SchemaExists("URN:STORE")) << "namespaces compare exactly";

    // The same namespace again loads nothing, whatever location is given.
    EXPECT_EQ(s.AddSchema(fixture("no-such-file.xsd"), "urn:store"), 0);
    EXPECT_EQ(s.CurrentSchemaId(), 1);
    EXPECT_EQ(items(s.ValidSchemas()), std::vector<std::string>{"urn:store"});

    EXPECT_EQ(s.AddSchema(fixture("note.xsd"), "urn:note"), 0);
    EXPECT_EQ(s.CurrentSchemaId(), 2);
    EXPECT_EQ(s.CurrentElement(), "note");
    EXPECT_EQ(items(s.ValidSchemas()), (std::vector<std::string>{"urn:store", "urn:note"}));

    // Switching back selects that schema's root again.
    s.setCurrentNameSpace("urn:store");
    EXPECT_EQ(s.ErrVal(), 0);
    EXPECT_EQ(s.CurrentSchemaId(), 1);
    EXPECT_EQ(s.CurrentElement(), "doc");
}

// The schema's own target namespace is urn:note. The mismatch does not show in the answer, which
// is 0, so a caller has to read CurrentNameSpace to learn the name under which the schema was
// registered.
TEST(SchemaStoreRegistration, AMismatchedNamespaceIsRetriedUnderTheSchemasOwn) {
    SchemaStore s;
    EXPECT_EQ(s.AddSchema(fixture("note.xsd"), "urn:given"), 0) << s.ErrDesc();
    EXPECT_FALSE(s.SchemaExists("urn:given"));
    EXPECT_TRUE(s.SchemaExists("urn:note"));
    EXPECT_EQ(s.CurrentNameSpace(), "urn:note");
    // An empty namespace means the schema's folder, which differs too: the same retry.
    SchemaStore t;
    EXPECT_EQ(t.AddSchema(fixture("note.xsd"), ""), 0);
    EXPECT_EQ(t.CurrentNameSpace(), "urn:note");
    // A retry that lands on a namespace already registered keeps its one entry.
    EXPECT_EQ(t.AddSchema(fixture("note.xsd"), "urn:other-name"), 0);
    EXPECT_EQ(t.CurrentSchemaId(), 1);
    EXPECT_EQ(items(t.ValidSchemas()), std::vector<std::string>{"urn:note"});
}

TEST(SchemaStoreRegistration, UnregisteredNamespacesLeaveTheCursorAlone) {
    SchemaStore s;
    // Nothing registered yet.
    s.setCurrentElement("doc");
    // Number 1 means that no namespace is selected at all; the 6 further down means that others
    // are loaded but not the one asked for.
    EXPECT_EQ(s.ErrVal(), 1);
    EXPECT_EQ(s.ErrDesc(), "No namespace loaded or namespace is not valid.");
    EXPECT_EQ(s.CurrentElement(), "");
    // The two root names count as defined even before a schema is there.
    EXPECT_TRUE(s.IsDefined("/"));
    EXPECT_TRUE(s.IsDefined("(root)"));
    EXPECT_EQ(items(s.ValidElements()), std::vector<std::string>{"<none>"}) << "no collection at all";

    ASSERT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0);
    // Moves the cursor off the root "doc", so that the failed switch below can be seen to keep it
    // and not merely to select the root again.
    s.setCurrentElement("c");
    s.setCurrentNameSpace("urn:not-registered");
    EXPECT_EQ(s.ErrVal(), 6);
    EXPECT_EQ(s.ErrDesc(), "The given schema namespace is not loaded.");
    EXPECT_EQ(s.CurrentSchemaId(), 1);
    EXPECT_EQ(s.CurrentElement(), "c");
    EXPECT_FALSE(s.SchemaExists("urn:not-registered"));
    EXPECT_EQ(s.ErrVal(), 0) << "SchemaExists clears the error first";

    // The plain setter selects nothing and checks nothing.
    s.setCurrentSchemaId(9);
    // No schema has the id 9, so there is no namespace to report, while the element name stays as
    // it was.
    EXPECT_EQ(s.CurrentNameSpace(), "");
    EXPECT_EQ(s.CurrentElement(), "c");
}

TEST(SchemaStoreRegistration, BadSchemasReportTheirErrorAndChangeNothing) {
    Scratch dir;
    // Lies one folder above the schema that includes it. The file exists, so the error expected
    // for it is about access and not about a missing file.
    dir.write("secret.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:o'/>");
    std::string outside = dir.schema("site/main.xsd", "urn:o", "<xs:include schemaLocation='../secret.xsd'/>");
    struct Case {
        std::string location, ns;
        std::int32_t number;  // 0: any parse error code
        std::string text;
    } cases[] = {
        {fixture("malformed.xsd"), "urn:broken", 0, "not well formed"},
        {fixture("missing-type.xsd"), "urn:missing", platform::xml::err::Fail, "noSuchType"},
        {fixture("no-such-file.xsd"), "urn:x", platform::xml::err::NotFound, "no-such-file.xsd"},
        {outside, "urn:o", platform::xml::err::AccessDenied, "outside the folder"},
        {"http://127.0.0.1:1/schema.xsd", "urn:net", platform::xml::err::AccessDenied, "Network access"},
    };
    // One store serves all the cases and already holds a good schema, so each failure can be shown
    // to leave id 1 and its root "doc" selected.
    SchemaStore s;
    ASSERT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0);
    for (const auto& c : cases) {
        std::int32_t v = s.AddSchema(c.location, c.ns);
        EXPECT_NE(v, 0) << c.location;
        EXPECT_EQ(v, s.ErrVal());
        if (c.number == 0) {
            // The parser's exact code is left open here; only its sign is checked.
            EXPECT_LT(v, 0) << c.location;
        } else {
            EXPECT_EQ(v, c.number) << c.location << ": " << s.ErrDesc();
        }
        EXPECT_NE(s.ErrDesc().find(c.text), std::string::npos) << c.location << ": " << s.ErrDesc();
        // Has to come after the checks of ErrVal and ErrDesc, since this call clears the error.
        EXPECT_FALSE(s.SchemaExists(c.ns));
        EXPECT_EQ(s.CurrentSchemaId(), 1);
        EXPECT_EQ(s.CurrentElement(), "doc");
    }
}

// The root is a global element that no other element refers to. In the second case a refers to b,
// so a is left; in the third a and b refer to each other, none is left and the answer is 5. With x
// and y both unreferenced the later one, y, is taken. A schema that has only a type has no element
// to choose and gives 5 as well.
TEST(SchemaStoreRegistration, RootElementSelection) {
    Scratch dir;
    const std::string seqOf = "<xs:complexType><xs:sequence>";
    const std::string end = "</xs:sequence></xs:complexType>";
    auto el = [&](const std::string& name, const std::string& refs) {
        return "<xs:element name='" + name + "'>" + seqOf + refs + end + "</xs:element>";
    };
    // minOccurs='0' keeps the references optional, so elements that refer to themselves or to each
    // other can still occur in a finite document.
    auto ref = [](const std::string& n) { return "<xs:element ref='" + n + "' minOccurs='0'/>"; };
    struct Case {
        std::string content;
        std::int32_t value;
        std::string root;
    } cases[] = {
        {"<xs:element name='only' type='xs:string'/>", 0, "only"},
        {el("a", ref("b")) + "<xs:element name='b' type='xs:string'/>", 0, "a"},
        {el("a", ref("b")) + el("b", ref("a")), 5, ""},
        {"<xs:element name='x' type='xs:string'/><xs:element name='y' type='xs:string'/>", 0, "y"},
        {el("self", ref("self")) + "<xs:element name='other' type='xs:string'/>", 0, "other"},
        {"<xs:complexType name='t'/>", 5, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case its own namespace and file name, such as urn:root1 in
        // r1.xsd, and each case also gets a new store.
        std::string ns = "urn:root" + std::to_string(++n);
        SchemaStore s;
        EXPECT_EQ(s.AddSchema(dir.schema("r" + std::to_string(n) + ".xsd", ns, c.content), ns), c.value) << c.content;
        if (c.value == 5) {
            EXPECT_EQ(s.ErrDesc(), "No root elements are defined in the schema.");
        }
        EXPECT_TRUE(s.SchemaExists(ns)) << "registered even without a root";
        EXPECT_EQ(s.CurrentElement(), c.root) << c.content;
        // "(root)" stands for the root chosen at registration; without one the current element
        // stays "".
        s.setCurrentElement("(root)");
        EXPECT_EQ(s.CurrentElement(), c.root);
    }
}

TEST(SchemaStoreRegistration, AStoreThatCouldNotBeMadeAnswersEmptyValues) {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void and would not convert to StoreFactory.
    SchemaStore s([]() -> std::shared_ptr<CXMLSchemaStore> { throw std::runtime_error("no parser"); });
    EXPECT_FALSE(s.StoreReady());
    // The one answer that is not an empty value: ErrVal stays 0 without a store, so -1 is how a
    // caller of AddSchema notices.
    EXPECT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), -1);
    EXPECT_FALSE(s.SchemaExists("*"));
    EXPECT_FALSE(s.IsDefined("/"));
    EXPECT_FALSE(s.ValidSchemas());
    EXPECT_FALSE(s.ValidElements());
    EXPECT_FALSE(s.Validate("<a/>", "", ""));
    // The given default "x" is not used either.
    EXPECT_EQ(s.FlagItem(0, "x"), "");
    EXPECT_EQ(s.ErrVal(), 0);
    EXPECT_EQ(s.CurrentElement(), "");
}

// The folder is the text before the last separator, which may be "/" or "\". "/a.xsd" gives ""
// because nothing stands before its separator. In "/srv/dir/" the closing "/" is skipped, so the
// separator found is the one after "/srv".
TEST(SchemaStoreRegistration, FolderOfLocationAndFlagItems) {
    struct Case {
        const char* location;
        const char* folder;
    } cases[] = {
        {"/srv/schemas/a.xsd", "/srv/schemas"},
        {"C:\\schemas\\a.xsd", "C:\\schemas"},
        {"a.xsd", ""},
        {"/a.xsd", ""},
        {"/srv/dir/", "/srv"},  // the last character is never examined
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CXMLSchemaStore::FolderOfLocation(c.location), c.folder) << c.location;

    SchemaStore s;
    struct Flag {
        std::int32_t which;
        const char* expected;
    } flags[] = {{0, "2"}, {1, "@-"}, {2, "*"}, {3, "*"}, {4, "*"}, {5, "-"}, {6, "dflt"}, {-1, "dflt"}};
    // Numbers 0 to 5 have fixed answers; a number on either side of that range, here 6 and -1,
    // gives back the caller's default.
    for (const auto& f : flags) EXPECT_EQ(s.FlagItem(f.which, "dflt"), f.expected) << f.which;
    EXPECT_EQ(CXMLSchemaStore::StripFlags("id@-*"), "id");
    EXPECT_EQ(CXMLSchemaStore::StripFlags("id"), "id");
    // The star counts here although an x stands between it and the "@-"; in "v*" there is no "@-"
    // before it, so it is part of the plain name.
    EXPECT_TRUE(CXMLSchemaStore::HasStarFlag("v@-x*"));
    EXPECT_FALSE(CXMLSchemaStore::HasStarFlag("v*"));
}
