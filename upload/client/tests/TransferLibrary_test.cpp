// TransferLibrary_test.cpp - the transfer client as its shared library hands it out: the classes
// created by ProgID from the library's entry point, their members by name and by dispatch id, and
// the events of _INvFireEvent reaching every advised sink by name with their arguments.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"
#include "upload/client/LocalFileStoreObject.h"
#include "upload/client/NvMediaTransfer.h"
#include "upload/client/NvTransferObject.h"
#include "upload/common/tests/TestFiles.h"

using platform::com::Variant;
using namespace scrivane::upload;
namespace fs = std::filesystem;

namespace {

// A sink of the event interface: each call as "Name(arg, arg, ...)".
class RecordingSink : public platform::com::Dispatch {
public:
    // One line per call, in arrival order; it grows until a test clears it.
    std::vector<std::string> heard;
    bool fails = false;
    std::string typeName() const override { return "Sink"; }
    Variant call(std::string_view name, std::vector<Variant>& args) override {
        std::string line = std::string(name) + "(";
        // The separator goes before every argument but the first, so two arguments give "Name(a,
        // b)" and none gives "Name()".
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + platform::vb::CStr(args[i]);
        heard.push_back(line + ")");
        // Thrown only after the call is recorded, so a failing sink still shows what it was told.
        if (fails) throw platform::com::ComError(5, "the sink's own failure");
        return {};
    }
};

// Taking the arguments by value lets a test pass a braced list, while Invoke gets a named vector
// to work on.
Variant invoke(ComShell& object, std::int32_t id, std::vector<Variant> args = {}) { return object.Invoke(id, args); }

}  // namespace

TEST(TransferLibrary, TheSharedLibraryRegistersBothClassesUnderBothProgIds) {
    // RTLD_NOW resolves the library's symbols at load, so an unresolved function fails here with a
    // dlerror text and not later in the middle of a call.
    void* library = ::dlopen(VORPIX_BINARY_DIR "/lib/libNvMediaTransfer.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << ::dlerror();
    using Entry = void (*)(platform::com::ObjectRegistry*);
    // dlsym looks for this exact text, so the entry point must be exported under its plain,
    // unmangled name and keep the signature of Entry.
    auto entry = reinterpret_cast<Entry>(::dlsym(library, "NvMediaTransfer_registerClasses"));
    ASSERT_TRUE(entry);
    {
        // The registry and the objects it creates live in this inner block so that they are
        // destroyed before dlclose; their code belongs to the library and must still be mapped
        // when the destructors run.
        platform::com::ObjectRegistry registry;
        entry(&registry);
        struct Case {
            const char* progId;
            const char* typeName;
            const char* member;  // a member without arguments and what it answers on a new object
            const char* answer;
        } cases[] = {
            {"NvMediaTransfer.NvTransfer.1", "NvTransfer", "BestConnection", ""},
            {"nvmediatransfer.nvtransfer", "NvTransfer", "Response", ""},
            {"NvMediaTransfer.LocalFileStore.1", "LocalFileStore", "Clear", ""},
            {"NvMediaTransfer.LocalFileStore", "LocalFileStore", "Clear", ""},
        };
        // The all-lowercase ProgID among the cases shows that the lookup ignores letter case,
        // while typeName answers the class's own spelling.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.progId);
            auto object = registry.create(c.progId);
            ASSERT_TRUE(object);
            EXPECT_EQ(object->typeName(), c.typeName);
            EXPECT_EQ(platform::vb::CStr(object->get(c.member)), c.answer);
        }
        // Two classes with two ProgIDs each, one with the ".1" suffix and one without, make four;
        // a further registration would fail here.
        EXPECT_EQ(registry.progIds().size(), 4u);
    }
    ::dlclose(library);
}

TEST(TransferLibrary, MembersAnswerByNameAndByDispatchIdAndNothingElse) {
    NvTransferObject t;
    EXPECT_EQ(t.Identity().classId, std::string("{4AC98A5E-DB43-4E97-AD41-A8D0D0ADACF7}"));
    // ReadDataItem is 18, AssignDataItem 16, RemoveDataItem 17.
    EXPECT_EQ(invoke(t, 18, {Variant("nvclientneeds")}).asString(), "fullxml");
    invoke(t, 16, {Variant("site"), Variant("7")});
    // A named vector, because call takes its arguments by non-const reference and cannot bind to a
    // temporary.
    std::vector<Variant> read{Variant("SITE")};
    EXPECT_EQ(t.call("readdataitem", read).asString(), "");  // item names keep their case
    read = {Variant("site")};
    EXPECT_EQ(t.call("ReadDataItem", read).asString(), "7");
    invoke(t, 17, {Variant("site")});
    // Reading a removed item answers an empty text and raises no error.
    EXPECT_EQ(invoke(t, 18, {Variant("site")}).asString(), "");
    // ModifyFileEntries is 21; IsFileSame 25 answers -1 or 0.
    EXPECT_EQ(invoke(t, 21, {Variant("<img src=\"a.gif\">"), Variant("a.gif"), Variant("/p/a.gif")}).asString(),
              "<img src=\"/p/a.gif\">");
    const fs::path scratch = tests::scratchFolder("upload_client", "library");
    // Each temporary stream closes at the end of its statement, so both files are complete on disk
    // before they are compared.
    std::ofstream(scratch / "one.txt") << "same";
    std::ofstream(scratch / "two.txt") << "same";
    EXPECT_EQ(invoke(t, 25, {Variant((scratch / "one.txt").string()), Variant((scratch / "two.txt").string())}).asLong(), -1);

    LocalFileStoreObject store;
    // The path goes in with "/" and "%20"; the listing below gives it back with "\" and a blank.
    invoke(store, 2, {Variant("C:/pics/a%20b.gif"), Variant("A"), Variant(1)});
    invoke(store, 2, {Variant("C:/pics/c.gif"), Variant("C"), Variant(2)});
    EXPECT_EQ(invoke(store, 6, {Variant(3), Variant("|")}).asString(), "C:\\pics\\a b.gif|A|C:\\pics\\c.gif|C");
    // The path is found despite other slashes and letter case. The 2 is both the entry's position
    // and the number it was stored with.
    EXPECT_EQ(invoke(store, 5, {Variant("c:\\PICS\\C.GIF")}).asLong(), 2);

    for (ComShell* object : {static_cast<ComShell*>(&t), static_cast<ComShell*>(&store)}) {
        std::vector<Variant> none;
        // The unary plus turns each captureless lambda into a plain function pointer; without it
        // the four would have different types and could not share one initializer list.
        for (auto wrong : {+[](ComShell& o, std::vector<Variant>& a) { o.Invoke(0, a); },
                           +[](ComShell& o, std::vector<Variant>& a) { o.Invoke(26, a); },
                           +[](ComShell& o, std::vector<Variant>& a) { o.call("Upload", a); },
                           +[](ComShell& o, std::vector<Variant>&) { o.put("URL", Variant("x")); }}) {
            try {
                wrong(*object, none);
                ADD_FAILURE() << object->typeName() << ": no error raised";
            } catch (const platform::com::ComError& e) {
                // 438 is the runtime's "Object doesn't support this property or method". An
                // unknown id, an unknown member name and an unknown property must all end in this
                // same number, on both classes.
                EXPECT_EQ(e.number(), 438);
            }
        }
    }
    // Each class vouches only for its own interface id: the one accepted here is refused by the
    // store below.
    EXPECT_TRUE(t.InterfaceSupportsErrorInfo("{314DD2D7-A1B3-43F0-A8AA-2B6476B92DB8}"));
    EXPECT_FALSE(t.InterfaceSupportsErrorInfo("{99E631BA-AD16-471A-9E69-3CCA5BBEBB16}"));
    EXPECT_TRUE(store.InterfaceSupportsErrorInfo("{9d7b2a0c-cc21-451e-b040-481cff9c5f0f}"));
    EXPECT_FALSE(store.InterfaceSupportsErrorInfo("{314DD2D7-A1B3-43F0-A8AA-2B6476B92DB8}"));
}

TEST(TransferLibrary, EventsReachEveryAdvisedSinkByNameWithTheirArguments) {
    TransferHost host;
    // Answers yes to every confirmation, so no member called here can be held up by a refusal.
    host.confirmUpload = [](const std::string&, const std::string&) { return true; };
    NvTransferObject t(host);
    auto first = std::make_shared<RecordingSink>();
    auto second = std::make_shared<RecordingSink>();
    first->fails = true;  // a failing sink stops neither the others nor the member
    const std::uint32_t cookie = t.Advise(first);
    ASSERT_NE(cookie, 0u);
    ASSERT_NE(t.Advise(second), 0u);
    // A null sink is not advised and gets 0, which is why the real cookies above must differ from
    // 0.
    EXPECT_EQ(t.Advise(nullptr), 0u);

    // scratchFolder has just emptied the folder, so the file is sure to be missing.
    const std::string missing = (tests::scratchFolder("upload_client", "library-events") / "none.gif").string();
    struct Case {
        const char* what;
        std::function<Variant()> member;
        std::vector<std::string> heard;
    } cases[] = {
        {"CloseConnection", [&] { return invoke(t, 3); },
         {"ConnectionStatusChange(3)", "ConnectionStatusChange(0)"}},
        {"SendFile of a missing file", [&] { return invoke(t, 4, {Variant(missing), Variant("")}); },
         {"FileTransferError(" + missing + ", 1, 1, 1, The upload file does not exist on the local system.)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->heard.clear();
        second->heard.clear();
        // The member must return normally even though the first sink throws on every event; an
        // exception escaping from here would fail the test.
        c.member();
        // In the CloseConnection case the first sink throws on status 3 and must still hear status
        // 0, so one failure does not drop a sink from later events.
        EXPECT_EQ(first->heard, c.heard);
        EXPECT_EQ(second->heard, c.heard);
    }
    EXPECT_TRUE(t.Unadvise(cookie));
    // A cookie is good for one Unadvise; using it again answers false.
    EXPECT_FALSE(t.Unadvise(cookie));
    first->heard.clear();
    second->heard.clear();
    invoke(t, 3);
    EXPECT_TRUE(first->heard.empty());
    // The second sink still hears both status changes, so removing one sink leaves the others
    // advised.
    EXPECT_EQ(second->heard.size(), 2u);
}
