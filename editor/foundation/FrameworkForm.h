// FrameworkForm.h - IFrameworkForm, the face of every dialog form of the editor.
//
// The framework hub calls Localize when it loads a form, and the editor control calls it again
// on every loaded form after the locale changed. The usual implementation hands the form to the
// hub locale's LocalizeForm; forms with texts computed at run time set those afterwards.
#pragma once

namespace scrivane {

class CFramework;

class IFrameworkForm {
public:
    virtual ~IFrameworkForm() = default;
    virtual void Localize(CFramework& framework) = 0;
};

}  // namespace scrivane
