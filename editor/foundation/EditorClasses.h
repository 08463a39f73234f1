// EditorClasses.h - CEditorClasses: the classes that the editor's other folders plug into the
// foundation: the built-in features by their configuration name, and the services that the hub
// and the feature collection create by name ("Clean", "CStyleBlock", "CStyleSheetService"), the
// custom-tag collection the DOM filter service keeps, the hyperlink dialog, the page's list of
// links and the picture chooser of the dialogs.
//
// Each folder adds its classes from one explicit registration function; the process has one
// table (Instance) and a hub may be given another (tests). Feature names match exactly, as the
// load order writes them; service names without regard to case.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/NoCase.h"

namespace scrivane {

class CFramework;
class ICustomTagsColl;
class IFeature;
class IHyperlinkDialog;
class IImageChooser;
class IStylesheet;
class IService;

// One link of the page's own list (the title shown, the address it stands for).
struct PageHyperlink {
    std::string title;
    std::string location;
};

class CEditorClasses {
public:
    using FeatureFactory = std::function<std::shared_ptr<IFeature>()>;
    using ServiceFactory = std::function<std::shared_ptr<IService>(CFramework&)>;

    static CEditorClasses& Instance();

    void AddFeature(const std::string& name, FeatureFactory factory) { features_[name] = std::move(factory); }
    // A new object of the feature class of that name; nothing for a name not added.
    std::shared_ptr<IFeature> CreateFeature(const std::string& name) const;

    void AddService(const std::string& name, ServiceFactory factory) { services_[name] = std::move(factory); }
    // A new service of that name made for the hub; nothing for a name not added.
    std::shared_ptr<IService> CreateService(const std::string& name, CFramework& framework) const;

    // How the DOM filter service of a hub makes its custom-tag collection; none until the custom
    // tags plug theirs in.
    std::function<std::shared_ptr<ICustomTagsColl>(CFramework&)> CustomTags;
    // How the standard feature makes its apply-style helper; none until the style-sheet code
    // plugs its own in.
    std::function<std::shared_ptr<IStylesheet>()> Stylesheet;
    // How the hyperlink command gets its dialog, loaded and localized by the hub; none until the
    // dialogs plug theirs in (the command then shows nothing).
    std::function<std::unique_ptr<IHyperlinkDialog>(CFramework&)> HyperlinkDialog;
    // The links the page handed the editor (its WDDX packet), which the hyperlink dialog offers;
    // the media code plugs in its list.
    std::function<std::vector<PageHyperlink>()> PageHyperlinks;
    // How the control hands the page's WDDX packet (the lists of pictures, links and fonts) to
    // its reader; none until the media files plug theirs in.
    std::function<void(const std::string&)> WDDXReader;
    // How the control makes its XML script facade for a hub (bound to the hub's services); none
    // until the XML editing plugs its own in, and nothing when the facade cannot be bound.
    std::function<std::shared_ptr<platform::com::Dispatch>(CFramework&)> XMLProcessor;
    // How a dialog gets a picture chooser for its background-image box; none until the media
    // files plug theirs in (the dialog then hides that box).
    std::function<std::unique_ptr<IImageChooser>()> ImageChooser;

private:
    std::map<std::string, FeatureFactory> features_;
    std::map<std::string, ServiceFactory, platform::com::NoCaseLess> services_;
};

}  // namespace scrivane
