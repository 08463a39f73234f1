// ScrivaRTFCtl.cpp - the rich-text control's members, events, property bag and dispatch ids.
#include "richtext/ScrivaRTFCtl.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchIds.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

namespace vb = platform::vb;
using platform::com::Variant;
using platform::ui::PropertyBag;

namespace {

// Puts one rich-text box behind members that a host reaches by name, by dispatch id or by a direct
// call. This table links the first two: the late-bound object turns a name into an id, and Invoke
// turns the id back into the table's spelling and picks a branch by it, so a new entry needs a
// branch there as well. Sited supplies the box; until then box_ is null, and the members that use
// it test it first. The control also keeps copies of property values, and these, with the box's
// text, are what WriteProperties saves and ReadProperties loads.
const platform::com::DispatchIds kIds = {
    {"BackColor", 0x6803000e}, {"ForeColor", 0x6803000d},   {"Enabled", 0x6803000c},   {"Font", 0x6803000b},
    {"BackStyle", 0x6803000a}, {"BorderStyle", 0x68030009}, {"Locked", 0x68030008},    {"Find", 0x60030016},
    {"SelStart", 0x68030007},  {"SelLength", 0x68030006},   {"SelFontName", 0x68030005}, {"SelFontSize", 0x68030004},
    {"SelText", 0x68030003},   {"Text", 0x68030002},        {"GetLineFromChar", 0x60030017}, {"hWnd", 0x68030001},
    {"Refresh", 0x60030018},   {"SelColor", 0x68030000}};

// What a new box shows, as its form defines it: the name and a paragraph end.
constexpr const char* kFormText = "RichTextBox1\r\n";

// A font in a property bag: name, size, bold, italic, underline, character set.
Variant fontValue(const std::shared_ptr<platform::ui::Font>& f) {
    if (!f) return Variant();
    return Variant(platform::com::VariantArray{Variant(f->name), Variant(f->size), Variant(f->bold), Variant(f->italic),
                                               Variant(f->underline), Variant(static_cast<std::int32_t>(f->charset))});
}

std::shared_ptr<platform::ui::Font> fontOf(const Variant& v, const std::shared_ptr<platform::ui::Font>& otherwise) {
    // Only an array of exactly six values, in the order fontValue writes them, counts as a font.
    // The caller decides what the rest becomes: ReadProperties passes the ambient font, while
    // fontByName passes null so that it can tell a refusal from a font.
    if (!v.isArray() || v.asArray().size() != 6) return otherwise;
    const auto& a = v.asArray();
    auto f = std::make_shared<platform::ui::Font>();
    f->name = vb::TextOf(a[0]);
    f->size = vb::CDbl(a[1]);
    f->bold = vb::CBool(a[2]);
    f->italic = vb::CBool(a[3]);
    f->underline = vb::CBool(a[4]);
    f->charset = vb::CLng(a[5]);
    return f;
}

// A font set by name: the value the Font get answers (name, size, bold, italic, underline,
// character set); anything else is the host's type mismatch.
std::shared_ptr<platform::ui::Font> fontByName(const Variant& v) {
    auto f = fontOf(v, nullptr);
    if (!f) platform::com::raise(platform::com::err::TypeMismatch);
    return f;
}

// Runs a member so that nothing reaches the host: a failure gives `otherwise`.
template <typename F, typename T>
auto shielded(F&& f, T otherwise) -> T {
    // The return type is that of `otherwise`, so the result of f is converted to it. Whatever f
    // throws ends here, so work whose failure the host must hear of has to be done before the
    // call.
    try {
        return f();
    } catch (...) {
        return otherwise;
    }
}

// The control's late-bound face; it forgets the control when the control goes.
class RichTextObject : public platform::com::Dispatch {
public:
    explicit RichTextObject(ScrivaRTFCtl* control) : control_(control) {}
    std::string typeName() const override { return "ScrivaRTFCtl"; }
    void forget() { control_ = nullptr; }

    Variant get(std::string_view name) override {
        std::vector<Variant> none;
        return control().Invoke(id(name), InvokeKind::PropertyGet, none);
    }
    void put(std::string_view name, const Variant& value) override {
        std::vector<Variant> args{value};
        control().Invoke(id(name), InvokeKind::PropertyPut, args);
    }
    Variant call(std::string_view name, std::vector<Variant>& args) override {
        return control().Invoke(id(name), InvokeKind::Method, args);
    }

private:
    ScrivaRTFCtl& control() const {
        if (!control_) platform::com::raise(platform::com::err::NotSupported);
        return *control_;
    }
    static std::int32_t id(std::string_view name) {
        // The lookup accepts other letter case, as the tests show with "text" and "font". Going
        // through the id then hands Invoke the table's own spelling, which its exact comparisons
        // need.
        auto found = kIds.idOf(name);
        if (!found) platform::com::raise(platform::com::err::NotSupported);
        return *found;
    }
    ScrivaRTFCtl* control_;
};

}  // namespace

ScrivaRTFCtl::ScrivaRTFCtl(std::string name) : UserControl(std::move(name)) {}

ScrivaRTFCtl::~ScrivaRTFCtl() {
    // The face is shared with hosts and may outlive the control, so its plain pointer must be
    // cleared here; later calls then raise NotSupported instead of following it. The cast holds
    // because only Object fills object_.
    if (object_) static_cast<RichTextObject&>(*object_).forget();
}

void ScrivaRTFCtl::InitProperties() {
    backColor_ = foreColor_ = 0;
    enabled_ = false;
    font_ = Ambient().Font;
    backStyle_ = borderStyle_ = 0;
    locked_ = false;
    selStart_ = selLength_ = 0;
    selFontName_.clear();
    selFontSize_ = 0;
    selText_.clear();
    hWnd_ = 0;
    selColor_ = 0;
}

void ScrivaRTFCtl::Sited() {
    box_ = &Constituent<platform::ui::RichTextBox>("RichTextBox1");
    auto font = std::make_shared<platform::ui::Font>();
    font->size = 8.5;
    box_->Font(font);
    // Set before OnChange is connected below, so this first text raises no Change to the host. It
    // also bypasses the Text setter, so no PropertyChanged goes out.
    box_->Text(kFormText);
    box_->OnKeyDown.connect([this](std::int16_t& code, std::int16_t shift) { KeyDown.raise(code, shift); });
    // The key is handed on by reference, so what a host's handler writes into it is what the box
    // finds afterwards. The lambdas capture this and must not run once the control is gone.
    box_->OnKeyPress.connect([this](std::int16_t& key) { KeyPress.raise(key); });
    box_->OnKeyUp.connect([this](std::int16_t& code, std::int16_t shift) { KeyUp.raise(code, shift); });
    box_->OnMouseDown.connect([this](std::int16_t b, std::int16_t s, float x, float y) { MouseDown.raise(b, s, x, y); });
    box_->OnMouseMove.connect([this](std::int16_t b, std::int16_t s, float x, float y) { MouseMove.raise(b, s, x, y); });
    box_->OnMouseUp.connect([this](std::int16_t b, std::int16_t s, float x, float y) { MouseUp.raise(b, s, x, y); });
    box_->OnChange.connect([this] { Change.raise(); });
    box_->OnClick.connect([this] { Click.raise(); });
    box_->OnDblClick.connect([this] { DblClick.raise(); });
    // Resized does nothing while box_ is null, so a size given before this point reaches the box
    // only now.
    Resized();
}

platform::com::ObjectRef ScrivaRTFCtl::Object() {
    if (!object_) object_ = std::make_shared<RichTextObject>(this);
    return object_;
}

void ScrivaRTFCtl::Resized() {
    if (box_) box_->Move(0, 0, Width(), Height());
}

void ScrivaRTFCtl::EnterFocus() {
    try {
        if (box_ && box_->CanFocus()) box_->SetFocus();
    } catch (...) {
        platform::com::passOver("the focus stays where it is");
    }
}

// ---- kept properties

void ScrivaRTFCtl::BackColorCopy(std::int32_t v) { backColor_ = v, notify("BackColor"); }
// In these one-line setters the assignment binds tighter than the comma, so the value is stored
// before the notice goes out, and a listener that reads the property back gets the new one. The
// box is not touched, so they work alike with or without it.
void ScrivaRTFCtl::ForeColorCopy(std::int32_t v) { foreColor_ = v, notify("ForeColor"); }
void ScrivaRTFCtl::EnabledCopy(bool v) { enabled_ = v, notify("Enabled"); }
void ScrivaRTFCtl::FontCopy(std::shared_ptr<platform::ui::Font> f) { font_ = std::move(f), notify("Font"); }
void ScrivaRTFCtl::BackStyle(std::int16_t v) { backStyle_ = v, notify("BackStyle"); }
void ScrivaRTFCtl::BorderStyle(std::int16_t v) { borderStyle_ = v, notify("BorderStyle"); }

void ScrivaRTFCtl::Locked(bool v) {
    locked_ = v;
    if (!box_) return;
    box_->Locked(v);
    notify("Locked");
}

// ---- pass-through members

Variant ScrivaRTFCtl::Find(const std::string& text, const Variant& start, const Variant& end, const Variant& options) {
    if (!box_) return Variant();
    return shielded(
        [&] {
            // An argument left out arrives as an empty variant and becomes -1 for start or end and
            // 0 for options. The conversions run inside the shield, so a start that cannot be
            // converted gives an empty result, as does a failure in the box; a search without a
            // match gives -1.
            auto number = [](const Variant& v, long otherwise) { return v.isEmpty() ? otherwise : vb::CLng(v); };
            return Variant(static_cast<std::int32_t>(
                box_->Find(text, number(start, -1), number(end, -1), static_cast<int>(number(options, 0)))));
        },
        Variant());
}

// Once there is a box its value wins, and it can differ from the copy: after SelStart(1000) on a
// text of 24 characters this answers 24, while selStart_ holds 1000, which is what a save writes.
std::int32_t ScrivaRTFCtl::SelStart() const { return box_ ? static_cast<std::int32_t>(box_->SelStart()) : selStart_; }
void ScrivaRTFCtl::SelStart(std::int32_t v) {
    if (!box_) return;  // the copy is kept only once the box took the value
    box_->SelStart(v);
    selStart_ = v;
    notify("SelStart");
}

std::int32_t ScrivaRTFCtl::SelLength() const { return box_ ? static_cast<std::int32_t>(box_->SelLength()) : selLength_; }
// Unlike in SelStart, the copy is taken first, so a length set before there is a box is kept and
// read back, though without a notice. SelFontName, SelFontSize, SelText and SelColor use the same
// order.
void ScrivaRTFCtl::SelLength(std::int32_t v) {
    selLength_ = v;
    if (!box_) return;
    box_->SelLength(v);
    notify("SelLength");
}

std::string ScrivaRTFCtl::SelFontName() const { return box_ ? box_->SelFontName() : selFontName_; }
void ScrivaRTFCtl::SelFontName(const std::string& v) {
    selFontName_ = v;
    if (!box_) return;
    box_->SelFontName(v);
    notify("SelFontName");
}

std::int32_t ScrivaRTFCtl::SelFontSize() const { return box_ ? box_->SelFontSize() : selFontSize_; }
void ScrivaRTFCtl::SelFontSize(std::int32_t v) {
    selFontSize_ = v;
    if (!box_) return;
    box_->SelFontSize(v);
    notify("SelFontSize");
}

std::string ScrivaRTFCtl::SelText() const { return box_ ? box_->SelText() : selText_; }
// Writing replaces the box's selection, but selText_ keeps the inserted string: after inserting
// "set " a save writes "set ", wherever the selection has moved since.
void ScrivaRTFCtl::SelText(const std::string& v) {
    selText_ = v;
    if (!box_) return;
    box_->SelText(v);
    notify("SelText");
}

std::string ScrivaRTFCtl::Text() const { return box_ ? box_->Text() : std::string(); }
void ScrivaRTFCtl::Text(const std::string& v) {
    if (!box_) return;
    box_->Text(v);
    notify("Text");
}

std::int32_t ScrivaRTFCtl::GetLineFromChar(std::int32_t position) const {
    if (!box_) return 0;
    // Lines count from 0, so an answer of 0 can mean the first line, a failure in the box or no
    // box at all.
    return shielded([&] { return static_cast<std::int32_t>(box_->GetLineFromChar(position)); }, 0);
}

std::int32_t ScrivaRTFCtl::hWnd() const { return box_ ? box_->hWnd() : 0; }
// The number is kept for the property bag alone. After hWnd(77) a read still gives the box's own
// handle, while a save writes 77.
void ScrivaRTFCtl::hWnd(std::int32_t v) {
    hWnd_ = v;
    notify("hWnd");
}

void ScrivaRTFCtl::Refresh() {
    if (box_) box_->Refresh();
}

std::int32_t ScrivaRTFCtl::SelColor() const { return box_ ? box_->SelColor() : selColor_; }
void ScrivaRTFCtl::SelColor(std::int32_t v) {
    selColor_ = v;
    if (!box_) return;
    box_->SelColor(v);
    notify("SelColor");
}

// ---- property bag

void ScrivaRTFCtl::ReadProperties(PropertyBag& bag) {
    // Stops at the first value that cannot be read; later copies keep their values.
    try {
        // Each default here equals the one WriteProperties passes for the same name. Change them
        // in pairs, or a value left out of the bag as a default would load as something else.
        backColor_ = vb::CLng(bag.ReadProperty("BackColor", Variant(std::int32_t(0))));
        foreColor_ = vb::CLng(bag.ReadProperty("ForeColor", Variant(std::int32_t(0))));
        enabled_ = vb::CBool(bag.ReadProperty("Enabled", Variant(false)));
        // No default is given: a missing font, or a value that is not a six-element array, falls
        // back to the ambient font, the very one WriteProperties leaves out.
        font_ = fontOf(bag.ReadProperty("Font"), Ambient().Font);
        backStyle_ = vb::CInt(bag.ReadProperty("BackStyle", Variant(std::int16_t(0))));
        borderStyle_ = vb::CInt(bag.ReadProperty("BorderStyle", Variant(std::int16_t(0))));
        selStart_ = vb::CLng(bag.ReadProperty("SelStart", Variant(std::int32_t(0))));
        selLength_ = vb::CLng(bag.ReadProperty("SelLength", Variant(std::int32_t(0))));
        selFontName_ = vb::TextOf(bag.ReadProperty("SelFontName", Variant("")));
        selFontSize_ = vb::CLng(bag.ReadProperty("SelFontSize", Variant(std::int32_t(0))));
        selText_ = vb::TextOf(bag.ReadProperty("SelText", Variant("")));
        const std::string text = vb::TextOf(bag.ReadProperty("Text", Variant("RichTextBox1")));
        // Goes straight to the box, so loading sends no PropertyChanged for it, and it has an
        // effect only after Sited. An empty bag gives "RichTextBox1" without the paragraph end a
        // new box shows.
        if (box_) box_->Text(text);
        hWnd_ = vb::CLng(bag.ReadProperty("hWnd", Variant(std::int32_t(0))));
        selColor_ = vb::CLng(bag.ReadProperty("SelColor", Variant(std::int32_t(0))));
        locked_ = vb::CBool(bag.ReadProperty("Locked", Variant(false)));
    } catch (...) {
        platform::com::passOver("the properties are read as far as it went");
    }
}

void ScrivaRTFCtl::WriteProperties(PropertyBag& bag) {
    try {
        bag.WriteProperty("BackColor", Variant(backColor_), Variant(std::int32_t(0)));
        bag.WriteProperty("ForeColor", Variant(foreColor_), Variant(std::int32_t(0)));
        bag.WriteProperty("Enabled", Variant(enabled_), Variant(false));
        // The ambient font is the default and is not stored.
        const auto& ambient = Ambient().Font;
        // The same Font object, two nulls, or two fonts alike in all six fields count as ambient.
        // The null tests must come before the field comparisons, which dereference both pointers.
        // A null font_ beside a real ambient font is written as an empty variant, which loads as
        // the ambient font.
        const bool ambientFont = font_ == ambient || (font_ && ambient &&
                                                      font_->name == ambient->name && font_->size == ambient->size &&
                                                      font_->bold == ambient->bold && font_->italic == ambient->italic &&
                                                      font_->underline == ambient->underline &&
                                                      font_->charset == ambient->charset);
        if (!ambientFont) bag.WriteProperty("Font", fontValue(font_));
        bag.WriteProperty("BackStyle", Variant(backStyle_), Variant(std::int16_t(0)));
        bag.WriteProperty("BorderStyle", Variant(borderStyle_), Variant(std::int16_t(0)));
        // The selection values saved are the copies, so they hold what was last set through the
        // members or loaded, not what the user has selected since.
        bag.WriteProperty("SelStart", Variant(selStart_), Variant(std::int32_t(0)));
        bag.WriteProperty("SelLength", Variant(selLength_), Variant(std::int32_t(0)));
        bag.WriteProperty("SelFontName", Variant(selFontName_), Variant(""));
        bag.WriteProperty("SelFontSize", Variant(selFontSize_), Variant(std::int32_t(0)));
        bag.WriteProperty("SelText", Variant(selText_), Variant(""));
        // Text has no copy and is read from the box at this moment, so typed changes are saved
        // too.
        bag.WriteProperty("Text", Variant(Text()), Variant("RichTextBox1"));
        bag.WriteProperty("hWnd", Variant(hWnd_), Variant(std::int32_t(0)));
        bag.WriteProperty("SelColor", Variant(selColor_), Variant(std::int32_t(0)));
        bag.WriteProperty("Locked", Variant(locked_), Variant(false));
    } catch (...) {
        platform::com::passOver("the properties are written as far as it went");
    }
}

// ---- by dispatch id

Variant ScrivaRTFCtl::Invoke(std::int32_t dispId, InvokeKind kind, std::vector<Variant>& args) {
    const auto name = kIds.nameOf(dispId);
    if (!name) platform::com::raise(platform::com::err::NotSupported);
    const std::string& n = *name;
    // Lets a caller leave out trailing arguments: an index past the end yields one shared empty
    // variant, which Find takes as "not given". It is static because the lambda returns a
    // reference that must outlive the call.
    auto arg = [&](std::size_t i) -> const Variant& {
        static const Variant missing;
        return i < args.size() ? args[i] : missing;
    };
    if (kind == InvokeKind::PropertyPut) {
        if (args.empty()) platform::com::raise(platform::com::err::InvalidProcedureCall);
        // A value of the wrong type is the host's own fault and reaches it; the box's never do.
        const Variant& v = args[0];
        // Each branch converts before it calls the setter, so a failed conversion leaves the
        // control unchanged. Find, GetLineFromChar and Refresh are in the table but have no branch
        // here, so a put to one of them ends in NotSupported.
        if (n == "BackColor") BackColorCopy(vb::CLng(v));
        else if (n == "ForeColor") ForeColorCopy(vb::CLng(v));
        else if (n == "Enabled") EnabledCopy(vb::CBool(v));
        else if (n == "Font") FontCopy(fontByName(v));
        else if (n == "BackStyle") BackStyle(vb::CInt(v));
        else if (n == "BorderStyle") BorderStyle(vb::CInt(v));
        else if (n == "Locked") Locked(vb::CBool(v));
        else if (n == "SelStart") SelStart(vb::CLng(v));
        else if (n == "SelLength") SelLength(vb::CLng(v));
        else if (n == "SelFontName") SelFontName(vb::TextOf(v));
        else if (n == "SelFontSize") SelFontSize(vb::CLng(v));
        else if (n == "SelText") SelText(vb::TextOf(v));
        else if (n == "Text") Text(vb::TextOf(v));
        else if (n == "hWnd") hWnd(vb::CLng(v));
        else if (n == "SelColor") SelColor(vb::CLng(v));
        else platform::com::raise(platform::com::err::NotSupported);
        return Variant();
    }
    // From here on the kind is not looked at: Method and PropertyGet take the same path, so a get
    // of Refresh runs it. The search text is converted outside Find's shield, so a failure there
    // reaches the host.
    if (n == "Find") return Find(vb::TextOf(arg(0)), arg(1), arg(2), arg(3));
    if (n == "GetLineFromChar") return Variant(GetLineFromChar(vb::CLng(arg(0))));
    if (n == "Refresh") return Refresh(), Variant();
    if (n == "BackColor") return Variant(backColor_);
    if (n == "ForeColor") return Variant(foreColor_);
    if (n == "Enabled") return Variant(enabled_);
    if (n == "Font") return fontValue(font_);
    if (n == "BackStyle") return Variant(backStyle_);
    if (n == "BorderStyle") return Variant(borderStyle_);
    if (n == "Locked") return Variant(locked_);
    if (n == "SelStart") return Variant(SelStart());
    if (n == "SelLength") return Variant(SelLength());
    if (n == "SelFontName") return Variant(SelFontName());
    if (n == "SelFontSize") return Variant(SelFontSize());
    if (n == "SelText") return Variant(SelText());
    if (n == "Text") return Variant(Text());
    if (n == "hWnd") return Variant(hWnd());
    if (n == "SelColor") return Variant(SelColor());
    // Reached only when a name in kIds has no branch above; at present each of them has one.
    platform::com::raise(platform::com::err::NotSupported);
}

void registerRichText(platform::ui::ControlHost& host) {
    host.Register(kRichTextProgId, [](std::string name) { return std::make_shared<ScrivaRTFCtl>(std::move(name)); });
}

}  // namespace scrivane
