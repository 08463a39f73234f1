// Behaviours.h - the table of control behaviours that forms rely on, run once on the models
// and once through the Qt views: only how the user acts (the Driver) differs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

namespace platform::ui::behaviour {

// A small form with one control of each kind the user types into or clicks.
struct SampleForm : Form {
    explicit SampleForm(MessageLoop& loop) : Form(loop) {
        Caption("Sample");
        Move(0, 0, 6000, 3600);
        lblName.Caption("Name");
        lblName.Move(120, 150, 1200, 255);
        txtName.Move(1440, 120, 2400, 315);
        txtOther.Move(1440, 540, 2400, 315);
        fraGroup.Caption(" Group ");
        fraGroup.Move(120, 960, 3720, 1200);
        opt1.Caption("First");
        opt1.Move(120, 240, 1500, 255);
        opt2.Caption("Second");
        opt2.Move(120, 600, 1500, 255);
        opt1.Value(true);
        chkFlag.Caption("Flag");
        chkFlag.Move(4080, 120, 1500, 255);
        cmdGo.Caption("Go");
        cmdGo.Move(4080, 2400, 1215, 375);
        cmdInFrame.Caption("Inner");
        cmdInFrame.Move(1920, 600, 1215, 375);
        cmbList.Style(ComboStyle::DropdownList);
        cmbList.Move(1440, 2400, 2400, 315);
        cmbList.AddItem("alpha");
        cmbList.AddItem("beta");
    }
    Label& lblName = Add<Label>("lblName");
    TextBox& txtName = Add<TextBox>("txtName");
    TextBox& txtOther = Add<TextBox>("txtOther");
    Frame& fraGroup = Add<Frame>("fraGroup");
    OptionButton& opt1 = Add<OptionButton>("opt1", &fraGroup);
    OptionButton& opt2 = Add<OptionButton>("opt2", &fraGroup);
    CommandButton& cmdInFrame = Add<CommandButton>("cmdInFrame", &fraGroup);
    CheckBox& chkFlag = Add<CheckBox>("chkFlag");
    CommandButton& cmdGo = Add<CommandButton>("cmdGo");
    ComboBox& cmbList = Add<ComboBox>("cmbList");
    std::vector<std::string> log;  // events in the order raised
};

// How the user acts: on the models directly, or with real input events on the Qt widgets.
class Driver {
public:
    virtual ~Driver() = default;
    virtual void type(Control& control, const std::string& text) = 0;
    virtual void click(Control& control) = 0;
    virtual void focus(Control& control) = 0;
};

struct Behaviour {
    const char* name;
    std::function<void(SampleForm&)> setup;
    std::function<void(SampleForm&, Driver&)> act;
    std::function<void(SampleForm&)> check;
};

inline std::vector<Behaviour> behaviours();

}  // namespace platform::ui::behaviour

#include "platform/ui/tests/BehaviourTable.inc"
