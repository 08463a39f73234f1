// SchemaCache_test.cpp - adding schemas (and the failures of bad ones), the schema model read
// from them, the folder rule for includes and imports, and validation of documents.
#include "platform/xml/SchemaCache.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/xml/Document.h"

using namespace platform::xml;
using xmltest::dataPath;
using xmltest::ScratchDir;

namespace {

// Adds schemas to a cache and checks what the cache then answers. Each test builds its own
// SchemaCache, feeds it from the test data, a scratch folder or a fetcher, and checks either the
// Status that add returns or the model reached through getSchema. The helpers look up a particle
// by name and flatten an attribute list into one string, so that a failed comparison shows the
// whole list. The last test hands the cache to Document through ParseOptions, where parsing and
// validation happen in one call.
const ElementDecl* child(const ModelGroup* g, const std::string& name) {
    // A particle without an element, such as a nested group, is skipped before its name is read.
    // Groups are not entered, so a name one level down answers null.
    for (const Particle& p : g->particles())
        if (p.element && p.element->name() == name) return p.element;
    return nullptr;
}

// Joins the names in the order the type lists them, with a star after each required one: a
// required id and an optional lang give "id*,lang,". The order is therefore part of what the tests
// compare.
std::string attributeNames(const TypeDefinition* t) {
    std::string out;
    for (const AttributeDecl* a : t->attributes()) out += a->name() + (a->use() == AttributeUse::Required ? "*" : "") + ",";
    return out;
}

// Leaves the root element open, so the user appends the declarations and the closing tag. The XML
// inside is quoted with single quotes, and appended attributes follow suit.
const char* kSchemaHead = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' xmlns='urn:t'>";

}  // namespace

TEST(SchemaCache, AddsASchemaWithItsIncludesAndImports) {
    SchemaCache cache;
    SchemaCache::Status st = cache.add("urn:books", dataPath("schemas/books.xsd"));
    ASSERT_TRUE(st.ok()) << st.description;
    EXPECT_EQ(cache.length(), 1);
    EXPECT_EQ(cache.namespaces(), std::vector<std::string>{"urn:books"});
    EXPECT_FALSE(cache.getSchema("urn:other")) << "an imported namespace is not one added";
    EXPECT_FALSE(cache.getSchema("URN:books")) << "namespaces compare exactly";

    const Schema* s = cache.getSchema("urn:books");
    // The pointer is dereferenced from here on, so a null has to end the test instead of crashing
    // it.
    ASSERT_TRUE(s);
    std::string names;
    for (auto* e : s->elements()) names += e->name() + ",";
    // The list holds global elements only from the added namespace, and its order is pinned along
    // with its content.
    EXPECT_EQ(names, "library,book,price,blurb,shelf,");
    EXPECT_EQ(s->findElement("book")->typeName(), "bookType");
    EXPECT_FALSE(s->findElement("Book"));
    ASSERT_TRUE(s->findType("langType")) << "the include's types belong to the includer";
    EXPECT_EQ(s->findType("langType")->namespaceUri(), "urn:books");
}

TEST(SchemaCache, ModelOfContentAndAttributes) {
    SchemaCache cache;
    ASSERT_TRUE(cache.add("urn:books", dataPath("schemas/books.xsd")).ok());
    const Schema* s = cache.getSchema("urn:books");

    // library: a sequence of references, one into the imported namespace.
    const TypeDefinition* library = s->findElement("library")->type();
    ASSERT_TRUE(library && library->isComplex());
    EXPECT_EQ(library->contentType(), ContentType::ElementOnly);
    EXPECT_EQ(library->name(), "");
    const ModelGroup* lm = library->contentModel();
    ASSERT_EQ(lm->kind(), SchemaItemKind::Sequence);
    // Guards the indexing below, which would otherwise run past the end of a shorter model.
    ASSERT_EQ(lm->particles().size(), 2u);
    // A reference keeps its own occurrence bounds, while its name and type come from the
    // declaration it points to.
    const ElementDecl* bookRef = lm->particles()[0].element;
    EXPECT_TRUE(bookRef->isReference());
    EXPECT_EQ(bookRef->name(), "book");
    EXPECT_EQ(bookRef->minOccurs(), 0);
    EXPECT_EQ(bookRef->maxOccurs(), kUnbounded);
    // Compared by address: the reference leads to the very declaration that findElement answers,
    // not to an equal copy.
    EXPECT_EQ(bookRef->referencedElement(), s->findElement("book"));
    EXPECT_EQ(bookRef->typeName(), "bookType") << "a reference answers its target's type";
    EXPECT_EQ(lm->particles()[1].element->namespaceUri(), "urn:other");
    EXPECT_EQ(lm->particles()[1].element->schema(), s) << "a particle belongs to the schema it is written in";

    // bookType: elements, a named choice group, a wildcard; attributes with a group expanded.
    const TypeDefinition* book = s->findType("bookType");
    const ModelGroup* bm = book->contentModel();
    // Title, author, the group and the wildcard. The two without an element name are reached by
    // the indexes 2 and 3 below.
    ASSERT_EQ(bm->particles().size(), 4u);
    EXPECT_EQ(child(bm, "title")->typeName(), "string");
    // A built-in type also answers a type object, told apart by its kind, so code that walks types
    // has to expect it.
    EXPECT_EQ(child(bm, "title")->type()->kind(), SchemaItemKind::Datatype);
    EXPECT_EQ(child(bm, "title")->namespaceUri(), "urn:books") << "elementFormDefault qualified";
    EXPECT_EQ(child(bm, "author")->maxOccurs(), kUnbounded);
    const Particle& group = bm->particles()[2];
    EXPECT_EQ(group.kind, SchemaItemKind::Choice);
    EXPECT_EQ(group.minOccurs, 0);
    // The occurrence bounds sit on the particle and the content on the named group, which is
    // shared by address with findGroup.
    EXPECT_EQ(group.group, s->findGroup("pubInfo"));
    EXPECT_EQ(group.group->particles().size(), 2u);
    EXPECT_EQ(bm->particles()[3].kind, SchemaItemKind::Any);
    // A wildcard still has a group to follow, only an empty one, so walking its particles ends at
    // once.
    EXPECT_TRUE(bm->particles()[3].group->particles().empty());
    // The indexes 0, 1 and 3 used below are positions in this list: id, lang and short.
    EXPECT_EQ(attributeNames(book), "id*,lang,class,short,");
    const AttributeDecl* lang = book->attributes()[1];
    EXPECT_EQ(lang->defaultValue(), "en");
    EXPECT_EQ(lang->typeName(), "langType");
    EXPECT_EQ(lang->type()->enumeration(), (std::vector<std::string>{"en", "fr", "de"}));
    EXPECT_EQ(lang->namespaceUri(), "") << "local attributes are unqualified";
    EXPECT_EQ(book->attributes()[3]->type()->enumeration().size(), 3u) << "a restriction inherits enumerations";
    EXPECT_EQ(book->attributes()[0]->type()->name(), "ID");

    // Extension: the base's content followed by the extension's, the base's attributes first.
    const TypeDefinition* ebook = s->findType("eBookType");
    EXPECT_EQ(ebook->baseType(), book);
    ASSERT_EQ(ebook->contentModel()->particles().size(), 2u);
    // An extended type gets a new group of two particles. The first holds the base's own group by
    // address and the second the added content, so url lies one level down and has to be looked up
    // in that second group.
    EXPECT_EQ(ebook->contentModel()->particles()[0].group, bm);
    EXPECT_TRUE(child(ebook->contentModel()->particles()[1].group, "url"));
    EXPECT_EQ(attributeNames(ebook), "id*,lang,class,short,size,");

    // Simple content, mixed content, an attribute reference into the imported namespace.
    const TypeDefinition* price = s->findElement("price")->type();
    EXPECT_EQ(price->contentType(), ContentType::TextOnly);
    // Text-only content has a null content model, not an empty one; test for it before asking for
    // particles.
    EXPECT_FALSE(price->contentModel());
    EXPECT_EQ(price->attributes()[0]->fixedValue(), "EUR");
    EXPECT_EQ(price->attributes()[0]->typeName(), "anySimpleType");
    EXPECT_EQ(s->findElement("blurb")->type()->contentType(), ContentType::Mixed);
    const TypeDefinition* shelf = s->findElement("shelf")->type();
    EXPECT_EQ(shelf->contentType(), ContentType::Empty);
    const AttributeDecl* code = shelf->attributes()[0];
    EXPECT_TRUE(code->isReference());
    EXPECT_EQ(code->use(), AttributeUse::Required);
    // What is said at the point of use, such as required, is read from the reference, and the
    // default from the declaration it leads to.
    EXPECT_EQ(code->referencedAttribute()->defaultValue(), "A1");
    EXPECT_EQ(code->namespaceUri(), "urn:other");
}

TEST(SchemaCache, BadSchemasAreRefusedWithTheirReason) {
    SchemaCache cache;
    // Each row adds a file under a namespace and expects a refusal whose description contains the
    // text. The text is only a part of the message, so the wording around it may change.
    struct Case {
        std::string ns, file;
        std::int32_t number;
        std::string text;
    } cases[] = {
        {"urn:broken", "schemas/malformed.xsd", 0, "not well formed"},
        {"urn:bad", "schemas/bad-type.xsd", err::Fail, "missingType"},
        {"urn:x", "schemas/no-such.xsd", err::NotFound, "no-such.xsd"},
        {"urn:x", "xsl/feed.xsl", err::Fail, "not a W3C XML Schema"},
        {"urn:wrong", "schemas/books.xsd", err::Fail,
         "The namespace provided differs from the schema's targetNamespace 'urn:books'"},
        {"urn:books", "", err::NotFound, "No schema location"},
    };
    // All rows go through one cache, so the length check after the loop covers each of the
    // failures together.
    for (const auto& c : cases) {
        // An empty file name is passed on as an empty location, because dataPath would turn it
        // into the path of the data folder.
        SchemaCache::Status st = cache.add(c.ns, c.file.empty() ? std::string() : dataPath(c.file));
        EXPECT_FALSE(st.ok()) << c.file;
        // A row with the number 0 accepts any negative error number; the others demand the exact
        // one.
        if (c.number != 0)
            EXPECT_EQ(st.number, c.number) << c.file << ": " << st.description;
        else
            EXPECT_LT(st.number, 0) << c.file;
        EXPECT_NE(st.description.find(c.text), std::string::npos) << c.file << ": " << st.description;
    }
    EXPECT_EQ(cache.length(), 0) << "failures leave the cache as it was";
    // The cache that refused the rows above still takes a good schema.
    ASSERT_TRUE(cache.add("", dataPath("schemas/nons.xsd")).ok()) << "no target namespace";
    EXPECT_TRUE(cache.getSchema(""));
}

TEST(SchemaCache, IncludesAndImportsStayInTheSchemasFolder) {
    ScratchDir dir;
    // The schema outside the folder is well formed and has the expected target namespace, so its
    // refusal can only come from where it lies.
    dir.write("secret.xsd", std::string(kSchemaHead) + "<xs:element name='secret'/></xs:schema>");
    dir.write("site/part.xsd", std::string(kSchemaHead) + "<xs:element name='part'/></xs:schema>");
    struct Case {
        std::string include;
        bool ok;
    } cases[] = {
        {"part.xsd", true},
        {"../secret.xsd", false},
        {"file://" + dir.path("secret.xsd"), false},
        {dir.path("secret.xsd"), false},
        {"http://127.0.0.1:1/x.xsd", false},
    };
    for (const auto& c : cases) {
        // Only the include differs from row to row. The main schema is written afresh and the
        // cache is new each time, so no row sees what an earlier one left.
        std::string main = dir.write("site/main.xsd", std::string(kSchemaHead) + "<xs:include schemaLocation='" +
                                                          c.include + "'/><xs:element name='m'/></xs:schema>");
        SchemaCache cache;
        SchemaCache::Status st = cache.add("urn:t", main);
        EXPECT_EQ(st.ok(), c.ok) << c.include << ": " << st.description;
        // The number matters as much as the failure: a connection error for the loopback row would
        // mean that the address had been tried before it was refused.
        if (!c.ok) {
            EXPECT_EQ(st.number, err::AccessDenied) << c.include;
        }
    }
    // A link inside the folder that points out of it is refused too.
    std::filesystem::create_symlink(dir.path("secret.xsd"), dir.path("site/link.xsd"));
    // By its name link.xsd lies in the folder, and only its target does not. The rule has to judge
    // the resolved path, since a comparison of names would let it through.
    std::string main = dir.write("site/main.xsd", std::string(kSchemaHead) +
                                                      "<xs:include schemaLocation='link.xsd'/></xs:schema>");
    SchemaCache cache;
    EXPECT_EQ(cache.add("urn:t", main).number, err::AccessDenied);
}

TEST(SchemaCache, ExternalEntitiesInSchemasAreNotLoaded) {
    ScratchDir dir;
    // The text file lies beside the schema, where an include would be allowed, so this is about
    // entities and not about the folder rule.
    dir.write("site/secret.txt", "TOP-SECRET");
    std::string main = dir.write(
        "site/main.xsd", "<!DOCTYPE xs:schema [<!ENTITY s SYSTEM 'secret.txt'>]>" + std::string(kSchemaHead) +
                             "<xs:element name='m' fixed='&s;'/></xs:schema>");
    SchemaCache cache;
    SchemaCache::Status st = cache.add("urn:t", main);
    // Both outcomes are accepted, a refused schema or one without the entity's text. Only the
    // file's content turning up in the model fails the test.
    if (st.ok()) {
        EXPECT_NE(cache.getSchema("urn:t")->findElement("m")->fixedValue(), "TOP-SECRET");
    }
}

TEST(SchemaCache, ASchemaWhoseEntitiesExpandPastTheBoundIsRefused) {
    ScratchDir dir;
    std::string refs;
    // 5,000 references to an entity of 20,000 characters make 100 million characters out of about
    // 35 KB of schema text. One level of entity is enough for that, with no nesting.
    for (int i = 0; i < 5000; ++i) refs += "&e;";
    const std::string entity = "<!DOCTYPE xs:schema [<!ENTITY e '" + std::string(20000, 'x') + "'>]>";
    // The second row's main schema is tiny and has no entity of its own, so its refusal shows that
    // the bound also covers what is included.
    dir.write("site/part.xsd", entity + std::string(kSchemaHead) + "<xs:element name='p' fixed='" + refs + "'/></xs:schema>");
    struct Case {
        const char* what;
        std::string main;
    } cases[] = {
        {"the schema itself", entity + std::string(kSchemaHead) + "<xs:element name='m' fixed='" + refs + "'/></xs:schema>"},
        {"a schema it includes", std::string(kSchemaHead) + "<xs:include schemaLocation='part.xsd'/></xs:schema>"},
    };
    for (const auto& c : cases) {
        SchemaCache cache;
        SchemaCache::Status st = cache.add("urn:t", dir.write("site/main.xsd", c.main));
        EXPECT_EQ(st.number, err::Expansion) << c.what << ": " << st.description;
        EXPECT_NE(st.description.find("expand to more than"), std::string::npos) << c.what << ": " << st.description;
        EXPECT_EQ(cache.length(), 0) << c.what;
    }
}

TEST(SchemaCache, NetworkSchemasOnlyThroughTheFetcher) {
    SchemaCache cache;
    // Without a fetcher a network address is refused outright. The same cache accepts it below,
    // once a fetcher is set.
    EXPECT_EQ(cache.add("urn:t", "http://schemas.test/a/main.xsd").number, err::AccessDenied);
    std::vector<std::string> fetched;
    // Records each address before answering. A failure is a nullopt with the reason left in why.
    cache.setUrlFetcher([&](const std::string& url, std::string& why) -> std::optional<std::string> {
        fetched.push_back(url);
        if (url == "http://schemas.test/a/main.xsd")
            return std::string(kSchemaHead) + "<xs:include schemaLocation='part.xsd'/></xs:schema>";
        // The relative location is resolved against the including schema's address, so part.xsd
        // beside /a/main.xsd is asked for as /a/part.xsd. Any other address would get "not found"
        // and the add would fail.
        if (url == "http://schemas.test/a/part.xsd")
            return std::string(kSchemaHead) + "<xs:element name='p'/></xs:schema>";
        why = "not found";
        return std::nullopt;
    });
    ASSERT_TRUE(cache.add("urn:t", "http://schemas.test/a/main.xsd").ok());
    EXPECT_TRUE(cache.getSchema("urn:t")->findElement("p"));
    EXPECT_EQ(fetched.size(), 2u) << "each document is fetched once";
}

TEST(SchemaCache, ValidatesDocumentsWhileTheyAreParsed) {
    SchemaCache cache;
    ASSERT_TRUE(cache.add("urn:books", dataPath("schemas/books.xsd")).ok());
    ASSERT_TRUE(cache.add("", dataPath("schemas/nons.xsd")).ok());
    ParseOptions options;
    // The options hold the cache's address, so the cache has to live as long as parsing uses them.
    options.schemas = &cache;

    Document doc;
    EXPECT_TRUE(doc.loadXml("<library xmlns='urn:books'><book id='b1' lang='fr'><title>T</title>"
                            "<author>A</author><isbn>1</isbn></book></library>",
                            options))
        << doc.parseError().reason;
    EXPECT_TRUE(doc.loadXml("<memo to='x'><line>1</line></memo>", options)) << doc.parseError().reason;

    struct Case {
        const char* text;
        const char* reason;
        int line;
    } cases[] = {
        {"<library xmlns='urn:books'>\n<book lang='fr'><title>T</title><author>A</author></book></library>", "id", 2},
        {"<library xmlns='urn:books'><book id='b' lang='it'><title>T</title><author>A</author></book></library>",
         "lang", 1},
        {"<library xmlns='urn:books'>\n\n<bogus/></library>", "bogus", 3},
        {"<memo to='x'><line/><line/><line/><line/></memo>", "line", 1},
        {"<unknown xmlns='urn:nobody'/>", "unknown", 1},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(doc.loadXml(c.text, options)) << c.text;
        const ParseError& e = doc.parseError();
        EXPECT_LT(e.code, 0) << c.text;
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << c.text << ": " << e.reason;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_GE(e.linepos, 1) << c.text;
        // A failed load leaves no root element, neither from the refused text nor from the
        // document that was loaded before it.
        EXPECT_FALSE(doc.documentElement());
    }
    // Not well formed comes before not valid.
    EXPECT_FALSE(doc.loadXml("<a><b></a>", options));
    EXPECT_NE(doc.parseError().reason.find("mismatch"), std::string::npos) << doc.parseError().reason;
    // Without schemas only well-formedness counts.
    EXPECT_TRUE(doc.loadXml("<unknown xmlns='urn:nobody'/>"));
    // An empty cache cannot validate anything.
    SchemaCache empty;
    options.schemas = &empty;
    // The cause is the cache and not the root element: a memo was accepted above while its schema
    // was there.
    EXPECT_FALSE(doc.loadXml("<memo to='x'/>", options));
    EXPECT_NE(doc.parseError().reason.find("No schema"), std::string::npos);
}
