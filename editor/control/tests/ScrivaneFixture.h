// ScrivaneFixture.h - one editor control on a form of its own, on a test message loop, with a
// settings root of its own and a page that records what the control raises.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/control/Scrivane.h"
#include "editor/foundation/Feature.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/EditorClasses.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageLoop.h"

namespace scrivane::testing {

struct Raised {
    std::string cmd, text;
    std::int32_t data;
};

// The feature "standard" as the control's tests need it: it claims the three commands of the
// test configuration and runs them on the component, and reports their component states.
class ClaimingFeature : public IFeature {
public:
    void AttachFramework(CFramework* framework) override { framework_ = framework; }
    void TerminateReferences() override { framework_ = nullptr; }
    std::int32_t ExecCommand(std::string& cmdName, std::string&, std::int32_t&) override {
        const std::int32_t id = Id(cmdName);
        if (id == 0 || !framework_ || !framework_->HasEditor()) return FEATURE_NOT_HANDLED;
        framework_->Editor()->ExecEditorCommand(id, 0);
        return FEATURE_HANDLED;
    }
    std::int32_t QueryStatus(std::string& command) override {
        const std::int32_t id = Id(command);
        if (id == 0 || !framework_ || !framework_->HasEditor()) return COMMAND_NOTSUPPORTED;
        return framework_->Editor()->EditorCommandStatus(id);
    }

private:
    static std::int32_t Id(const std::string& name) {
        namespace decmd = platform::dom::decmd;
        return name == "cmdbold" ? decmd::Bold : name == "cmditalic" ? decmd::Italic : name == "cmdunderline" ? decmd::Underline : 0;
    }
    CFramework* framework_ = nullptr;
};

class ScrivanePage {
public:
    using Features = std::function<void(CEditorClasses&)>;

    // `answer` makes the page answer the first "initialize" with "ready", as a listening page does;
    // `features` plugs in the features the control loads (the claiming double by default).
    explicit ScrivanePage(bool answer = true, Features features = {}) : answer_(answer), features_(std::move(features)) {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("scrivane-control-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root_);
        env.registry = std::make_shared<platform::win32::Registry>(root_);
        env.prompt = prompt;
    }
    ~ScrivanePage() {
        form.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void client(const std::string& value, const std::string& text) {
        env.registry->setString(platform::win32::HKEY_LOCAL_MACHINE, kClientKey, value, text);
    }

    // Creates the control; with a bag its properties are read from it, else initialised.
    Scrivane& create(platform::ui::PropertyBag* bag = nullptr) {
        form = std::make_unique<platform::ui::Form>(loop);
        host = std::make_unique<platform::ui::ControlHost>(*form);
        plugFeatures();
        registerScrivane(*host, env);
        form->Move(0, 0, 9000, 6000);
        form->Load();
        control = static_cast<Scrivane*>(&host->Add(kScrivaneProgId, "Scrivane1", nullptr, bag));
        control->Move(0, 0, 9000, 6000);
        control->onexeccommand.connect([this](const std::string& c, const std::string& t, std::int32_t d) {
            raised.push_back({c, t, d});
            if (c == "initialize" && answer_ && !answered_) {
                answered_ = true;
                control->ExecCommand("ready", "", 0);
            }
        });
        return *control;
    }

    // Creates the control with the test configuration, shows it and runs until "ready".
    Scrivane& ready(const std::string& doc = {}, const std::string& config = "editor.xml") {
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", std::string(VORPIX_TEST_DATA) + "/" + config);
        Scrivane& c = create(&bag);
        if (!doc.empty()) c.setDocument(doc);
        c.Show();
        run([&] { return c.ReadySignalled(); });
        return c;
    }

    // Plugs in the features the control is to load.
    void plugFeatures() {
        if (features_) features_(CEditorClasses::Instance());
        else CEditorClasses::Instance().AddFeature("standard", [] { return std::make_shared<ClaimingFeature>(); });
    }

    // Runs the loop until the condition holds, for at most `ms` of test time.
    bool run(const std::function<bool()>& done, int ms = 5000) {
        return loop.RunUntil(done, loop.Now() + platform::ui::Millis(ms));
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (auto& r : raised) out.push_back(r.cmd);
        return out;
    }
    long count(const std::string& cmd) const {
        long n = 0;
        for (auto& r : raised) n += r.cmd == cmd;
        return n;
    }

    platform::ui::TestMessageLoop loop;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    ScrivaneEnvironment env;
    std::unique_ptr<platform::ui::Form> form;
    std::unique_ptr<platform::ui::ControlHost> host;
    Scrivane* control = nullptr;
    std::vector<Raised> raised;

private:
    std::filesystem::path root_;
    bool answer_;
    Features features_;
    bool answered_ = false;
};

}  // namespace scrivane::testing
