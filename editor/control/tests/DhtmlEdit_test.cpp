// DhtmlEdit_test.cpp - the editing surface's set-up from the configuration, its life cycle, base
// URL, command primitives and geometry.
#include <gtest/gtest.h>

#include "editor/control/DhtmlEdit.h"
#include "editor/control/tests/DhtmlEditDoubles.h"
#include "editor/foundation/InternalXML.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::dom::EditingComponent;

namespace {

struct Surface {
    FakeFramework fw;
    std::shared_ptr<EditingComponent> component = std::make_shared<EditingComponent>();
    FakeContainer container;
    std::shared_ptr<FakeClean> clean = std::make_shared<FakeClean>();
    CDhtmlEdit edit;
    explicit Surface(const std::string& config = InternalXML::InternalConfig()) {
        fw.path.SrcPath("http://host/scrivane/");
        fw.path.Location("http://host/pages/");
        fw.path.Hostname("http://host");
        fw.config.OpenConfiguration(config);
        edit.Init(&fw, component, &container, clean);
    }
};

const char* kCustom = R"(<config><features>
  <standard publish="XHTML" autoclean="no" maxloadsec="15.5" shiftenter="yes" timeout="abc">
    <style href="[srcpath]css\Site.css" publishstyles="0" preservewordstyles="no" preservewordclasses="false">
      <styleblock enabled="yes" blockid="MyBlock" styleinbody="true"/>
    </style>
  </standard>
  <clean prompt="false" mswordfilter="0"/>
</features></config>)";

}  // namespace

TEST(DhtmlEdit, ConfigurationTableFromBuiltInAndCustomised) {
    Surface builtIn;
    EXPECT_EQ(builtIn.edit.PublishForm(), "cleanhtml");
    EXPECT_EQ(builtIn.edit.PublishCleanCommand(), "cmdcleancleanhtml");
    EXPECT_TRUE(builtIn.edit.AutoClean());
    EXPECT_TRUE(builtIn.edit.CleanPrompt());
    EXPECT_EQ(builtIn.edit.MaxLoadSeconds(), 20);
    EXPECT_TRUE(builtIn.edit.WordFilter());
    EXPECT_FALSE(builtIn.edit.ShiftEnter());
    EXPECT_EQ(builtIn.edit.ConfiguredStyleSheet(), "");
    EXPECT_TRUE(builtIn.edit.PopulateTags());
    EXPECT_EQ(builtIn.edit.BusyTimeout(), "7");
    EXPECT_TRUE(builtIn.clean->wordStyles);
    EXPECT_TRUE(builtIn.clean->wordClasses);
    ASSERT_TRUE(builtIn.fw.lastStyleBlock);
    EXPECT_FALSE(builtIn.fw.lastStyleBlock->enabled);
    EXPECT_EQ(builtIn.fw.lastStyleBlock->id, "random");

    Surface custom(kCustom);
    EXPECT_EQ(custom.edit.PublishCleanCommand(), "cmdcleanxhtml");
    EXPECT_FALSE(custom.edit.AutoClean());
    EXPECT_FALSE(custom.edit.CleanPrompt());
    EXPECT_EQ(custom.edit.MaxLoadSeconds(), 16);
    EXPECT_FALSE(custom.edit.WordFilter());
    EXPECT_TRUE(custom.edit.ShiftEnter());
    EXPECT_EQ(custom.edit.ConfiguredStyleSheet(), "http://host/scrivane/css/Site.css");
    EXPECT_FALSE(custom.edit.PopulateTags());
    EXPECT_EQ(custom.edit.BusyTimeout(), "0");
    EXPECT_FALSE(custom.clean->wordStyles);
    EXPECT_FALSE(custom.clean->wordClasses);
    EXPECT_TRUE(custom.fw.lastStyleBlock->enabled);
    EXPECT_EQ(custom.fw.lastStyleBlock->id, "myblock");
    EXPECT_TRUE(custom.fw.lastStyleBlock->inBody);
}

TEST(DhtmlEdit, MaxLoadTimeIsTheRoundedLeadingNumber) {
    const struct { const char* value; std::int32_t expected; } cases[] = {
        {"", 0}, {"30", 30}, {"12abc", 12}, {"none", 0}, {"2.5", 2},
    };
    for (const auto& c : cases) {
        Surface s(std::string("<config><features><standard maxloadsec=\"") + c.value + "\"/></features></config>");
        EXPECT_EQ(s.edit.MaxLoadSeconds(), c.expected) << c.value;
    }
}

TEST(DhtmlEdit, WithoutConfigurationSettingsKeepTheirValues) {
    FakeFramework fw;
    fw.haveConfig = false;
    CDhtmlEdit edit;
    edit.Init(&fw, std::make_shared<EditingComponent>(), nullptr, nullptr);
    EXPECT_EQ(edit.PublishCleanCommand(), "cmdclean");
    EXPECT_EQ(edit.MaxLoadSeconds(), 0);
    EXPECT_FALSE(edit.PopulateTags());
}

TEST(DhtmlEdit, RepeatedInitKeepsServicesUntilReleased) {
    Surface s;
    auto firstBlock = s.edit.StyleBlock();
    auto otherClean = std::make_shared<FakeClean>();
    s.edit.Init(&s.fw, s.component, &s.container, otherClean);
    EXPECT_EQ(s.edit.StyleBlock(), firstBlock);
    EXPECT_EQ(s.edit.CleanService(), s.clean);
    EXPECT_EQ(s.fw.styleBlocksRegistered, 1);
    EXPECT_EQ(s.fw.sheetsRegistered, 2);

    s.edit.ReleaseEditor();
    EXPECT_EQ(s.fw.sheetsUnregistered, 1);
    EXPECT_FALSE(s.edit.CleanService());
    s.edit.Init(&s.fw, s.component, &s.container, otherClean);
    EXPECT_EQ(s.edit.CleanService(), otherClean);
    EXPECT_NE(s.edit.StyleBlock(), firstBlock);
    EXPECT_EQ(s.fw.styleBlocksRegistered, 2);
}

TEST(DhtmlEdit, BaseUrlIsQualifiedAndEmptyOrComponentlessLetsChangeNothing) {
    Surface s;
    s.edit.BaseURL("images/");
    EXPECT_EQ(s.component->BaseURL(), "http://host/pages/images/");
    s.edit.BaseURL("");
    EXPECT_EQ(s.edit.BaseURL(), "http://host/pages/images/");

    CDhtmlEdit bare;
    bare.BaseURL("http://elsewhere/");
    EXPECT_EQ(bare.BaseURL(), "");
}

TEST(DhtmlEdit, CommandPrimitives) {
    Surface s;
    s.component->setDocumentHTML("<html><body><p>word</p></body></html>");
    s.edit.ExecDocCommand("SelectAll");
    // A get command answers its value; a failed command leaves the answer Null, which comes back "".
    EXPECT_EQ(s.edit.ExecEditorCommand(platform::dom::decmd::GetFontName, 0).type(), platform::com::VarType::String);
    EXPECT_TRUE(s.edit.ExecEditorCommand(platform::dom::decmd::Bold, 0).isEmpty());
    EXPECT_EQ(s.edit.ExecEditorCommand(999999, 0).asString(), "");
    EXPECT_TRUE(s.edit.CommandEnabled(platform::dom::decmd::Bold));
    EXPECT_FALSE(s.edit.CommandEnabled(999999));
    EXPECT_EQ(s.edit.EditorCommandStatus(platform::dom::decmd::Bold), 7);  // bold after running it
    s.fw.wysiwyg = false;
    EXPECT_EQ(s.edit.EditorCommandStatus(platform::dom::decmd::Bold), 1);

    CDhtmlEdit bare;
    EXPECT_TRUE(bare.ExecEditorCommand(platform::dom::decmd::Bold, 0).isEmpty());
    EXPECT_FALSE(bare.CommandEnabled(platform::dom::decmd::Bold));
    EXPECT_FALSE(bare.ExecDocCommand("Bold"));
    EXPECT_EQ(bare.Selection(), nullptr);
}

TEST(DhtmlEdit, GeometryIsRoundedAndNeedsAComponent) {
    Surface s;
    EXPECT_EQ(s.edit.EditorLeft(), 10);
    EXPECT_EQ(s.edit.EditorTop(), 21);
    EXPECT_EQ(s.edit.EditorWidth(), 300);
    s.edit.EditorVisible(false);
    EXPECT_FALSE(s.container.visible);
    s.edit.FocusEditor();
    EXPECT_EQ(s.container.focused, 1);

    s.edit.ReleaseEditor();
    EXPECT_EQ(s.edit.EditorLeft(), 0);
    EXPECT_FALSE(s.edit.EditorVisible());
}
