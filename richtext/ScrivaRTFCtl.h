// ScrivaRTFCtl.h - the rich-text control (ScrivaRTF3.ScrivaRTFCtl): the editor's HTML source
// view, a thin wrapper over one rich-text box.
//
// The box ("RichTextBox1", platform/ui/RichTextBox.h) always fills the control. Selection, text,
// find and line members pass through to it; the appearance properties (BackColor, ForeColor,
// Enabled, Font, BackStyle, BorderStyle) are only kept, reported and saved. Every setter tells
// the container the property changed (PropertyChanged with the property's name). The box's key,
// mouse and change events are raised again as the control's own, with their arguments by
// reference: a handler that sets KeyAscii to 0 keeps the character out of the box; the box's clicks
// and double clicks are the control's Click and DblClick. The Font is set by name or dispatch id
// with the value its get answers. Positions count as the box counts them: Unicode characters, a
// line break two.
//
// Until the control is sited on a form it has no box: getters then answer their copies (Text "",
// hWnd and GetLineFromChar 0), Find an empty variant, and setters keep their copies. Nothing a
// member does raises to the host.
//
// Hosts reach the members by name or by dispatch id (Invoke; the ids of the original control, so
// a host that calls Refresh by 0x60030018 or Locked by 0x68030008 is served).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/RichTextBox.h"

namespace scrivane {

inline constexpr const char* kRichTextProgId = "ScrivaRTF3.ScrivaRTFCtl";

enum class InvokeKind { Method, PropertyGet, PropertyPut };

class ScrivaRTFCtl : public platform::ui::UserControl {
public:
    explicit ScrivaRTFCtl(std::string name = {});
    ~ScrivaRTFCtl() override;

    // Container events.
    void InitProperties() override;
    void ReadProperties(platform::ui::PropertyBag& bag) override;
    void WriteProperties(platform::ui::PropertyBag& bag) override;
    void Resized() override;
    void EnterFocus() override;
    void Sited() override;
    platform::com::ObjectRef Object() override;

    // Kept properties.
    std::int32_t BackColorCopy() const { return backColor_; }
    void BackColorCopy(std::int32_t v);
    std::int32_t ForeColorCopy() const { return foreColor_; }
    void ForeColorCopy(std::int32_t v);
    bool EnabledCopy() const { return enabled_; }
    void EnabledCopy(bool v);
    const std::shared_ptr<platform::ui::Font>& FontCopy() const { return font_; }
    void FontCopy(std::shared_ptr<platform::ui::Font> f);
    std::int16_t BackStyle() const { return backStyle_; }
    void BackStyle(std::int16_t v);
    std::int16_t BorderStyle() const { return borderStyle_; }
    void BorderStyle(std::int16_t v);
    bool Locked() const { return locked_; }
    void Locked(bool v);

    // Pass-through members.
    platform::com::Variant Find(const std::string& text, const platform::com::Variant& start = {},
                                const platform::com::Variant& end = {}, const platform::com::Variant& options = {});
    std::int32_t SelStart() const;
    void SelStart(std::int32_t v);
    std::int32_t SelLength() const;
    void SelLength(std::int32_t v);
    std::string SelFontName() const;
    void SelFontName(const std::string& v);
    std::int32_t SelFontSize() const;
    void SelFontSize(std::int32_t v);
    std::string SelText() const;
    void SelText(const std::string& v);
    std::string Text() const;
    void Text(const std::string& v);
    std::int32_t GetLineFromChar(std::int32_t position) const;
    std::int32_t hWnd() const;
    void hWnd(std::int32_t v);
    void Refresh();
    std::int32_t SelColor() const;
    void SelColor(std::int32_t v);

    // Late-bound access by dispatch id; an unknown id raises 438 (the host's own failure).
    platform::com::Variant Invoke(std::int32_t dispId, InvokeKind kind, std::vector<platform::com::Variant>& args);

    platform::ui::RichTextBox* box() const { return box_; }

    // The control's events (ids 1 to 9), arguments by reference.
    platform::ui::Event<std::int16_t&, std::int16_t&> KeyDown;
    platform::ui::Event<std::int16_t&> KeyPress;
    platform::ui::Event<std::int16_t&, std::int16_t&> KeyUp;
    platform::ui::Event<std::int16_t&, std::int16_t&, float&, float&> MouseDown;
    platform::ui::Event<std::int16_t&, std::int16_t&, float&, float&> MouseMove;
    platform::ui::Event<std::int16_t&, std::int16_t&, float&, float&> MouseUp;
    platform::ui::Event<> Click;
    platform::ui::Event<> DblClick;
    platform::ui::Event<> Change;

private:
    void notify(const char* property) { PropertyChanged(property); }

    platform::ui::RichTextBox* box_ = nullptr;
    std::int32_t backColor_ = 0, foreColor_ = 0;
    bool enabled_ = false;
    std::shared_ptr<platform::ui::Font> font_;
    std::int16_t backStyle_ = 0, borderStyle_ = 0;
    bool locked_ = false;
    std::int32_t selStart_ = 0, selLength_ = 0;
    std::string selFontName_;
    std::int32_t selFontSize_ = 0;
    std::string selText_;
    std::int32_t hWnd_ = 0;
    std::int32_t selColor_ = 0;
    platform::com::ObjectRef object_;
};

// Registers the control's ProgID with a container.
void registerRichText(platform::ui::ControlHost& host);

}  // namespace scrivane
