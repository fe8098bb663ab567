#pragma once

#include "base/Format.h"
#include "pellam/Pellam.h"
#include "plugin-api/Creators.h"
#include "tavrin/services/modules/Creators.h"

namespace tavrin {
class TDocModule;
}  // namespace tavrin

/// The creators of new Pascal units and projects. A constructor throws EModuleError for a name that Pascal forbids.
namespace pellam {

/// Whether a new project gets its file at once, rather than at its first save.
extern bool PreNameSarvikProjects;

/// The built-in templates.
enum class TSourceIndex {
    Unit,
    Component,
    ThreadModule,
    NamedThreadModule,
    DLL,
    Package,
    Console,
    Application,
    FormUnit,
    Form,
    Frame,
    InheritedForm
};

/// A file in memory that holds the filled-in template.
Ref<IFile> FormatFile(std::string fileName, std::string_view pattern, std::initializer_list<TFormatArg> args);

class TPascalCreator : public virtual ISourceCreator {
public:
    std::string GetLanguage() override { return "Pascal"; }

protected:
    explicit TPascalCreator(std::string fileName);

    Ref<IFile> FormatSource(TSourceIndex index, std::initializer_list<TFormatArg> args) const;
    Ref<IFile> FormatSourceFile(std::string_view templateFileName, std::initializer_list<TFormatArg> args) const;
    /// Fills in a template file with the properties, which are lines "name=value".
    Ref<IFile> FormatTemplateFile(std::string_view templateFileName) const;
    virtual void AddProperties(TStrings& /*properties*/) const {}

    std::string FFileName;
    std::string FModuleName;
};

/// The base of the creators of units. An empty file name gets the next free "Unit%d.pas".
class TPascalModuleCreator : public TPascalCreator, public virtual IModuleCreator {
protected:
    explicit TPascalModuleCreator(std::string fileName);
};

class TPascalUnitCreator : public TPascalModuleCreator {
public:
    explicit TPascalUnitCreator(std::string fileName = {}) : TPascalModuleCreator(std::move(fileName)) {}
    Ref<IFile> GetSource() override { return FormatSource(TSourceIndex::Unit, {FModuleName}); }
};

/// What a form's creator is asked for. Empty names are made up.
struct TFormNames {
    std::string FileName, FormName, AncestorName;
    /// Of the form's file, with its dot.
    std::string FormExt;
    /// The ancestor, if none is named.
    std::string BaseName = "Form";
    /// For a form that inherits from a form of the project: the unit that declares the ancestor.
    std::string AncestorUnit;
    /// The ancestor's kind as the project lists it: "TFrame" for a frame.
    std::string AncestorDesignClass;
};

/// It names a form and its unit; the designer writes the source. The designer reads the names as a plug-in's
/// creator gives them.
class TPascalFormCreator : public TPascalModuleCreator, public virtual IOTAModuleCreator {
public:
    explicit TPascalFormCreator(TFormNames names);

    Ref<IFile> GetSource() override { return {}; }
    std::string GetAncestorName() override { return FAncestorName; }
    std::string GetFormName() override { return FFormName; }

private:
    struct TComplete : TFormNames {};
    static TComplete Completed(TFormNames names);
    explicit TPascalFormCreator(TComplete names);

    std::string FFormName, FAncestorName;
};

/// A unit with an empty form of its own, in the form file beside it: "Unit1.pas" with "Unit1.sfm", which holds a
/// "TForm1" named "Form1", unless the names are given. With the ancestor "Frame" it is a frame: "Frame1". With an
/// ancestor unit the form inherits from that unit's form, which the form file then only changes.
class TPascalFormUnitCreator : public TPascalFormCreator, public virtual IAdditionalFilesCreator {
public:
    explicit TPascalFormUnitCreator(TFormNames names = {});

    Ref<IFile> GetSource() override;
    std::vector<Ref<IFile>> GetAdditionalFiles() override;
    /// The form's text as the template has it: the place, size and caption a new form starts with.
    Ref<IOTAFile> NewFormFile(std::string_view form, std::string_view ancestor) override;
    /// The ancestor's unit, for the uses clause.
    TStrings GetUnits() override;
    /// NewFormUnit adds it, with its form.
    bool GetIncludeInProject() override { return false; }
    const std::string& GetModuleName() const { return FModuleName; }
    /// Whether the form is a frame, which forms hold, rather than a window of its own.
    bool IsFrame() const { return FFrame; }

private:
    std::string FAncestorUnit;
    bool FFrame;
};

/// Whether the program creates a new form when it starts.
enum class TFormCreation { AsTheOptionsSay, Always };

/// Whether a form of that ancestor ("Frame" for TFrame) is a frame: only forms place it, the program never creates
/// it by itself.
bool IsFrameAncestor(std::string_view ancestor);

/// Opens a new form unit, the form a descendant of the ancestor ("Form" for TForm), and adds both to the project, if
/// there is one. Answers the unit's module. A frame is never created at start-up.
TDocModule* NewFormUnit(TDocModule* project, std::string_view ancestor = {},
                        TFormCreation creation = TFormCreation::AsTheOptionsSay);
TDocModule* NewFormUnit(TDocModule* project, TFormNames names, TFormCreation creation = TFormCreation::AsTheOptionsSay);

class TPascalComponentSourceCreator : public TPascalModuleCreator {
public:
    TPascalComponentSourceCreator(std::string fileName, std::string className, std::string parentClassName,
                                  std::string_view pageName);

    Ref<IFile> GetSource() override;
    bool GetIncludeInProject() override { return false; }
    /// The unit that declares the ancestor class, as the form designer describes it.
    TStrings GetUnits() override;

private:
    std::string FClassName, FParentClassName, FPageName;
};

class TPascalThreadModuleCreator : public TPascalModuleCreator {
public:
    /// The thread's name may be empty.
    TPascalThreadModuleCreator(std::string fileName, std::string className, std::string_view threadName);
    Ref<IFile> GetSource() override;

private:
    std::string FClassName, FThreadName;
};

/// The base of the creators of programs. An empty file name gets the next free "Project%d.spr".
class TPascalProjectCreator : public TPascalCreator,
                              public virtual IProjectCreator,
                              public virtual IExtendedSourceCreator,
                              public virtual IProjectPlatformCreator {
public:
    explicit TPascalProjectCreator(std::string fileName = {});

    Ref<IFile> GetSource() override { return {}; }
    std::shared_ptr<TResFile> GetResFile(std::string_view fileName, bool loadExisting) override;
    bool GetUnNamed() override { return !PreNameSarvikProjects; }
    TStrings GetSupportedPlatforms() override;
};

class TPascalConsoleCreator : public TPascalProjectCreator {
public:
    using TPascalProjectCreator::TPascalProjectCreator;
    Ref<IFile> GetSource() override { return FormatSource(TSourceIndex::Console, {FModuleName}); }
    std::shared_ptr<TResFile> GetResFile(std::string_view, bool) override { return {}; }
};

/// A program with windows: it starts the application, which creates the main form, "Form1" in "Unit1.pas", and runs.
class TPascalApplicationCreator : public TPascalProjectCreator {
public:
    using TPascalProjectCreator::TPascalProjectCreator;
    Ref<IFile> GetSource() override { return FormatSource(TSourceIndex::Application, {FModuleName}); }
    void CreateDefaultModule(TObject* project) override;
};

/// Whether the project that the creator makes starts with a form.
bool MakesForm(const Ref<IProjectCreator>& creator);

class TPascalLibraryCreator : public TPascalProjectCreator {
public:
    using TPascalProjectCreator::TPascalProjectCreator;
    Ref<IFile> GetSource() override { return FormatSource(TSourceIndex::DLL, {FModuleName}); }
    /// Without an icon.
    std::shared_ptr<TResFile> GetResFile(std::string_view fileName, bool loadExisting) override;
};

class TPascalPackageCreator : public TPascalLibraryCreator {
public:
    explicit TPascalPackageCreator(std::string fileName = {});

    Ref<IFile> GetSource() override { return FormatSource(TSourceIndex::Package, {FModuleName}); }
    /// Has the package require the run-time library.
    void CreateDefaultModule(TObject* project) override;
    void SetInitialOptions(Ref<IOTAProject> project) override;
};

/// The bytes of the icon file that a program starts with.
std::string DefaultProjectIcon();

}  // namespace pellam
