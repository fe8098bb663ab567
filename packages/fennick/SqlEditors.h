#pragma once

#include <string>

#include "plugin-api/DesignEditors.h"

/// The local-menu commands of the connection and the data sets, and the selection editors that name the units a
/// form needs and hide what only the multi-tier driver uses.
namespace fennick {

/// The editor of every data set: its one verb, and a double click, open the Fields Editor.
class TDataSetEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override { return 1; }
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
    void Edit() override;
};

class TSQLConnectionEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() override;
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;
    /// A double click does nothing.
    void Edit() override {}

    bool IsLinkvault();
    bool CanGenerateProxy();
    void GenerateProxy();
    void AddConnectionString();
    void DeleteConnectionString();
    std::string GetAddConnectionString();
    int ConnectionStringVerbCount();
    void SaveConnectionProperties();
    void ReloadConnectionProperties();

private:
    enum class TVerb { Save, Reload, GenerateProxy, AddConnectionString, RemoveConnectionString };
    /// The own verbs as they stand now, in menu order.
    std::vector<TVerb> Verbs();
};

/// Execute for a data set whose command text, stored procedure name or SQL is set.
class TSqlDataSetEditor : public TDataSetEditor {
public:
    using TDataSetEditor::TDataSetEditor;
    int GetVerbCount() override;
    std::string GetVerb(int index) override;
    void ExecuteVerb(int index) override;

protected:
    virtual bool CanExecute();
};

class TSqlStoredProcEditor : public TSqlDataSetEditor {
public:
    using TSqlDataSetEditor::TSqlDataSetEditor;

protected:
    bool CanExecute() override;
};

class TSqlQueryEditor : public TSqlDataSetEditor {
public:
    using TSqlDataSetEditor::TSqlDataSetEditor;

protected:
    bool CanExecute() override;
};

class TCustomSQLDataSetSelectionEditor : public TSelectionEditor {
public:
    using TSelectionEditor::TSelectionEditor;
    void RequiresUnits(const TGetStrProc& proc) override;
};

class TSQLConnectionSelectionEditor : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    using TSelectionEditor::TSelectionEditor;
    void RequiresUnits(const TGetStrProc& proc) override;
    void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) override;
};

/// Whether a debugged process is running: proxy generation needs the server, which a debugger may hold stopped.
bool DebuggerHasProcess();

}  // namespace fennick
