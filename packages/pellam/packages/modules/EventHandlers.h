#pragma once

#include <string>
#include <string_view>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
struct IFormUpdater;
}  // namespace tavrin

namespace pellam {

/// The form's event handlers, which are methods of the class that its unit declares: what the designer asks of them
/// and does to them, answered by the unit's form updater. Made for one request from what the unit's handler has at
/// that moment; without a form updater the class has no methods and nothing changes.
class TEventHandlers {
public:
    explicit TEventHandlers(IFormUpdater* form) : FForm(form) {}

    /// The methods that can handle the event.
    TStrings Compatible(const Ref<IEventInfo>& event) const;
    /// The text of the method's implementation.
    std::string Text(std::string_view name) const;
    bool Exists(std::string_view name) const;
    /// The handler of that name, declared and implemented if it is not there; refused when the one there takes
    /// other parameters than the event.
    std::string Create(std::string_view name, const Ref<IEventInfo>& event) const;
    void Rename(std::string_view oldName, std::string_view newName) const;
    /// Shows the method's body in the code editor.
    void Show(std::string_view name) const;
    /// Copies the methods in the text into the class; answers their names.
    TStrings Add(std::string_view text) const;
    /// Inserts a call of the instance's method into a handler.
    void ChainCall(std::string_view methodName, std::string_view instanceName, std::string_view instanceMethod,
                   const Ref<IEventInfo>& event) const;

private:
    IFormUpdater* FForm;
};

}  // namespace pellam
