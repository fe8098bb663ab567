#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
class TSourceModule;
struct IFileAge;
}  // namespace tavrin

namespace pellam {

class TFormFile;
class TTextViewSources;

/// Why a form cannot be read again or swapped with its text: the file name, then what was refused.
inline constexpr char LinkedModulesError[] = "Module '%s' has open descendents or linked modules. Cannot %s.";

/// A unit's form and its text changing places. Viewed as text, the form is a module of its own whose file is the
/// form's, and the unit's sources travel with it in memory; swapped back, the unit is made again with its form read
/// from that text. Either way a new module takes the place of the old one, which closes once the new one is there;
/// a text that makes no form leaves the old module as it was. A form file opened by itself swaps to its unit too,
/// read from disk.
class TViewSwap {
public:
    /// What it takes of its handler. The references outlive it.
    struct THost {
        const TWeak<TSourceModule>& Module;
        const Ref<IRoot>& Root;
        const Ref<IComponentDesigner>& Designer;
        /// The unit's sources while the form is viewed as text.
        TTextViewSources& TextView;
        /// The ancestor class of the form's class, as the form viewed as text had it.
        std::string& AncestorClassName;
        TFormFile& FormFile;
        /// Makes the uses clause name every unit that the form's components need.
        std::function<void()> UpdateSource;
        /// The swap of the Pascal handler of a module just made; null for a module without one.
        std::function<TViewSwap*(TDocModule*)> SwapOf;
    };

    explicit TViewSwap(THost host) : FHost(std::move(host)) {}

    /// The extension of the form's file, without the dot.
    std::string GetDesignerExt() const;
    /// Whether the unit of a form file opened by itself is there; ext is its extension.
    bool GetUnitSourceExists(std::string& ext) const;
    bool GetUnitSourceExists() const {
        std::string ext;
        return GetUnitSourceExists(ext);
    }

    bool CanSwapViews() const;
    /// Answers whether the views changed places, or will once the save on its way or the worker has ended; false when
    /// the module cannot go or the text made no form.
    bool SwapSourceFormView();

private:
    /// The unit and interface files of a form file opened by itself, as they are on disk.
    void ReadUnitSources();
    /// Puts the module that `make` makes in the place of this one, which closes; false when it made none.
    bool ReplaceModule(const std::function<TDocModule*()>& make);
    /// Shows the form as text in a new module: at once, or, for a large form, once a worker has written its text.
    bool SwapToText();
    /// The new module that shows the form's text.
    TDocModule* ShowAsText(const Ref<IFileAge>& form);
    /// Makes the form of its text again: at once, or, for a large text, once a worker has turned it into the form's
    /// stream, behind progress and Cancel, which leaves the text as it was.
    bool SwapToFormAhead();
    /// The unit's new module with its form made from the text, or from the stream already made of it; null when the
    /// text makes no form. `text`, when given, is the buffer's text as it stands, already read.
    TDocModule* SwapToForm(std::optional<std::string> stream = std::nullopt,
                           std::optional<std::string> text = std::nullopt);

    THost FHost;
    /// A swap was asked for while a save of the module was on its way to the disk, and follows once it has ended.
    bool FWaitingForTheSave = false;
};

}  // namespace pellam
