/*
 * Turns menu indexes into commands on connections and data sets, and tells the form designer which
 * units and properties apply. The inherited verbs come first; the verbs added here follow and
 * depend on the component's present state, so count, caption and execution work from the same
 * conditions. Connection commands read the parameter list, change it or ask the runtime to, and
 * then report Modified to the designer. The selection editors look at the form's components
 * instead of a menu.
 */
#include "fennick/SqlEditors.h"

#include <algorithm>

#include "base/Errors.h"
#include "fennick/FieldsEditor.h"
#include "fennick/SqlDesign.h"
#include "fennick/SqlProxy.h"
#include "plugin-api/DebuggerServices.h"
#include "plugin-api/Services.h"
#include "ui/Dialogs.h"

namespace fennick {

bool DebuggerHasProcess() {
    auto debugger = Service<IOTADebuggerServices>();
    // Without a debugger service the answer is false, the same as with no process.
    return debugger && !debugger->GetProcesses().empty();
}

// ---------------------------------------------------------------------------------------------------------------
// The connection

std::vector<TSQLConnectionEditor::TVerb> TSQLConnectionEditor::Verbs() {
    // The order here is the menu order, and GetVerb and ExecuteVerb index into it. With 2
    // inherited verbs, no proxy and parameters without a connection string the list is Save,
    // Reload, AddConnectionString, so index 4 gives 4 - 2 = 2, AddConnectionString.
    std::vector<TVerb> verbs{TVerb::Save, TVerb::Reload};
    if (CanGenerateProxy())
        verbs.push_back(TVerb::GenerateProxy);
    const auto params = ParamsOf(GetComponent());
    if (!params.empty()) {
        verbs.push_back(TVerb::AddConnectionString);
        // An empty value counts as no connection string, which is how DeleteConnectionString
        // leaves it.
        if (!ParamValue(params, "ConnectionString").empty())
            verbs.push_back(TVerb::RemoveConnectionString);
    }
    return verbs;
}

// Counts from the same list that GetVerb reads, so a verb added to Verbs needs no change here.
int TSQLConnectionEditor::GetVerbCount() { return TComponentEditor::GetVerbCount() + ConnectionStringVerbCount(); }

int TSQLConnectionEditor::ConnectionStringVerbCount() { return static_cast<int>(Verbs().size()); }

// One verb serves both cases: the caption changes to a refresh once a string is stored, while the
// command stays AddConnectionString.
std::string TSQLConnectionEditor::GetAddConnectionString() {
    return ParamValue(ParamsOf(GetComponent()), "ConnectionString").empty() ? SAddConnectionString
                                                                            : SRefreshConnectionString;
}

std::string TSQLConnectionEditor::GetVerb(int index) {
    const int inherited = TComponentEditor::GetVerbCount();
    if (index < inherited)
        return TComponentEditor::GetVerb(index);
    const auto verbs = Verbs();
    const auto own = static_cast<size_t>(index - inherited);
    // An index beyond the own verbs goes back to the base editor with its original number.
    if (own >= verbs.size())
        return TComponentEditor::GetVerb(index);
    switch (verbs[own]) {
    case TVerb::Save: return SSaveConnectionParams;
    case TVerb::Reload: return SReloadConnectionParams;
    case TVerb::GenerateProxy: return SGenerateClientClasses;
    case TVerb::AddConnectionString: return GetAddConnectionString();
    case TVerb::RemoveConnectionString: return SRemoveConnectionString;
    }
    return {};
}

void TSQLConnectionEditor::ExecuteVerb(int index) {
    const int inherited = TComponentEditor::GetVerbCount();
    if (index < inherited)
        return TComponentEditor::ExecuteVerb(index);
    // The list is built anew, so the index is read against the parameters and debugger state of
    // this moment.
    const auto verbs = Verbs();
    const auto own = static_cast<size_t>(index - inherited);
    if (own >= verbs.size())
        return TComponentEditor::ExecuteVerb(index);
    switch (verbs[own]) {
    case TVerb::Save: return SaveConnectionProperties();
    case TVerb::Reload: return ReloadConnectionProperties();
    case TVerb::GenerateProxy: return GenerateProxy();
    case TVerb::AddConnectionString: return AddConnectionString();
    case TVerb::RemoveConnectionString: return DeleteConnectionString();
    }
}

// Also false for a Linkvault connection while the debugger has a process, which takes the proxy
// verb out of the menu during a debugging session.
bool TSQLConnectionEditor::IsLinkvault() {
    return SameText(GetComponent()->GetPropValue("DriverName"), LinkvaultDriver) && !DebuggerHasProcess();
}

// The namespace is spelled out because the member hides the free function of the same name;
// without it the method would call itself.
bool TSQLConnectionEditor::CanGenerateProxy() { return IsLinkvault() && fennick::CanGenerateProxy(); }

void TSQLConnectionEditor::GenerateProxy() {
    try {
        // An EAbort ends the command without a message; another Exception is shown in an error box
        // and goes no further.
        GenerateConnectionProxy(GetComponent(), GetDesigner());
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        MessageDlg(error.what(), TMsgDlgType::Error, Ok);
    }
}

void TSQLConnectionEditor::AddConnectionString() {
    auto params = ParamsOf(GetComponent());
    // Without a driver name nothing is written and the designer is not told of a change.
    if (ParamValue(params, "DriverName").empty())
        return;
    // The string is computed from the parameters as read, then stored among them, so one write
    // carries the whole list.
    SetParamValue(params, "ConnectionString", ConnectionStringOf(params));
    WriteParams(GetComponent(), params);
    GetDesigner()->Modified();
}

void TSQLConnectionEditor::DeleteConnectionString() {
    auto params = ParamsOf(GetComponent());
    SetParamValue(params, "ConnectionString", "");
    WriteParams(GetComponent(), params);
    GetDesigner()->Modified();
}

// Saves only under a name for which the runtime answers with stored properties; an empty name or
// an empty answer leaves everything as it is.
void TSQLConnectionEditor::SaveConnectionProperties() {
    const auto connection = GetComponent();
    const std::string name = connection->GetPropValue("ConnectionName");
    if (name.empty() || Ask(connection, "ConnectionProperties", {name}).empty())
        return;
    Ask(connection, "SaveConnection");
    GetDesigner()->Modified();
}

// Needs a connection name, as there is otherwise no stored entry to read from. Modified follows
// because the reload can change the component.
void TSQLConnectionEditor::ReloadConnectionProperties() {
    const auto connection = GetComponent();
    if (connection->GetPropValue("ConnectionName").empty())
        return;
    Ask(connection, "ReloadConnection");
    GetDesigner()->Modified();
}

// ---------------------------------------------------------------------------------------------------------------
// The data sets

std::string TDataSetEditor::GetVerb(int index) {
    return index == 0 ? std::string(SFieldsEditor) : TComponentEditor::GetVerb(index);
}

void TDataSetEditor::ExecuteVerb(int index) {
    if (index != 0)
        return TComponentEditor::ExecuteVerb(index);
    Edit();
}

void TDataSetEditor::Edit() { ShowFieldsEditor(GetDesigner(), GetComponent()); }

// Compares by character order, so "" and " " do not count as a command while "orders" does.
bool TSqlDataSetEditor::CanExecute() { return GetComponent()->GetPropValue("CommandText") > " "; }
bool TSqlStoredProcEditor::CanExecute() { return GetComponent()->GetPropValue("StoredProcName") > " "; }
bool TSqlQueryEditor::CanExecute() { return !GetComponent()->GetPropValue("SQL").empty(); }

// Execute stands after the single Fields Editor verb, at index 1, and only while there is
// something to execute.
int TSqlDataSetEditor::GetVerbCount() { return TDataSetEditor::GetVerbCount() + (CanExecute() ? 1 : 0); }

std::string TSqlDataSetEditor::GetVerb(int index) {
    // The base class count is named explicitly: it is 1, the index of Execute. The virtual count
    // would already include Execute and give 2.
    if (index == TDataSetEditor::GetVerbCount() && CanExecute())
        return SCommandExecute;
    return TDataSetEditor::GetVerb(index);
}

void TSqlDataSetEditor::ExecuteVerb(int index) {
    // CanExecute is asked again, so an Execute index whose text has since been emptied falls
    // through to the base.
    if (index == TDataSetEditor::GetVerbCount() && CanExecute()) {
        Ask(GetComponent(), "Execute");
        return;
    }
    TDataSetEditor::ExecuteVerb(index);
}

// ---------------------------------------------------------------------------------------------------------------
// Selection editors

void TCustomSQLDataSetSelectionEditor::RequiresUnits(const TGetStrProc& proc) { proc("FMTBcd"); }

// Gathers the parameters of the TSQLConnection components on the form and lets
// RequiredConnectionUnits work out the units, giving it a callback that finds a driver's unit.
void TSQLConnectionSelectionEditor::RequiresUnits(const TGetStrProc& proc) {
    std::vector<TStrings> params;
    Ref<IPersistentObject> asker;
    for (const auto& component : GetDesigner()->GetComponents())
        if (IsA(component, "TSQLConnection")) {
            params.push_back(ParamsOf(component));
            // The first connection found answers for the drivers of all of them, since the
            // question names the driver itself.
            asker = asker ? asker : Ref<IPersistentObject>(component);
        }
    const auto driverUnit = [&](std::string_view driver) -> std::string {
        if (!asker)
            return {};
        try {
            return ParamValue(Ask(asker, "DriverProperties", {std::string(driver)}), "DriverUnit");
        } catch (const Exception&) {
            return {};  // A driver the runtime does not know adds no unit.
        }
    };
    for (const auto& unit : RequiredConnectionUnits(params, driverUnit))
        proc(unit);
}

void TSQLConnectionSelectionEditor::FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) {
    // Filters only when exactly one component is selected and its driver is not Linkvault;
    // otherwise the properties stay untouched.
    if (selection.size() != 1 || SameText(selection.front()->GetPropValue("DriverName"), LinkvaultDriver))
        return;
    // Runs from the end because erasing moves the later rows down. Erasing row 2 of 5 shifts rows
    // 3 and 4, which have been checked already. The test comes before the decrement takes effect,
    // so an unsigned row stops at 0.
    for (auto row = properties.size(); row-- > 0;)
        if (properties[row]->GetName() == "ValidatePeerCertificate")
            properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(row));
}

}  // namespace fennick
