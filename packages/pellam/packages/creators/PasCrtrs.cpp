/*
 * Turns the names of units, forms, components, threads and projects into Pascal source and the
 * files that go with it, by filling in templates. TPascalCreator settles the file and module name
 * and checks the latter; the derived constructors complete, check or escape what their templates
 * need, so the later calls for source and files only format. NewFormUnit() drives a form creator
 * from end to end: it has a module made from it and enters that module in the project.
 */
#include "pellam/packages/creators/PasCrtrs.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "plugin-api/Creators.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/ExpertFilter.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Projects.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/resources/ResUtils.h"

namespace pellam {
namespace {

// The templates are loaded on the first call and kept, so the returned reference stays valid. The
// count is taken from InheritedForm, which therefore has to remain the last value of TSourceIndex,
// with the resource holding its templates in the order of the values.
const std::string& SourceTemplate(TSourceIndex index) {
    constexpr size_t Count = static_cast<size_t>(TSourceIndex::InheritedForm) + 1;
    static const TStrings templates = InitModuleSources("pascal/PasCrtrs.txt", Count);
    return templates[static_cast<size_t>(index)];
}

/// The text as it stands between the quotes of a literal.
std::string InsideLiteral(std::string_view text) {
    // A Pascal literal cannot run over the end of a line, so a break is refused. Quotes are
    // doubled instead: Bob's becomes Bob''s.
    if (text.find_first_of("\r\n") != text.npos)
        throw EModuleError(Format("'%s' must not contain a line break", text));
    return ReplaceStr(text, "'", "''");
}

// Without a file to load, or when loading is not wanted, the caller gets an empty resource file
// rather than null.
std::shared_ptr<TResFile> NewResFile(std::string_view fileName, bool loadExisting) {
    auto file = std::make_shared<TResFile>();
    if (loadExisting && FileExists(fileName))
        file->LoadFromFile(fileName);
    return file;
}

}  // namespace

bool PreNameSarvikProjects = false;

Ref<IFile> FormatFile(std::string fileName, std::string_view pattern, std::initializer_list<TFormatArg> args) {
    return StringToFile(std::move(fileName), FormatArgs(pattern, args));
}

std::string DefaultProjectIcon() {
    return LoadResource("pascal/Project.ico");
}

TPascalCreator::TPascalCreator(std::string fileName)
    : FFileName(std::move(fileName)), FModuleName(ExtractModuleName(FFileName)) {
    ValidateModuleName(FModuleName);
}

// Line breaks are adjusted in the template before the arguments go in, so the arguments are
// inserted unchanged.
Ref<IFile> TPascalCreator::FormatSource(TSourceIndex index, std::initializer_list<TFormatArg> args) const {
    return FormatFile(FFileName, AdjustLineBreaks(SourceTemplate(index), CRLF), args);
}

// Each property is split at its first "=", so "Title=a=b" sets Title to "a=b"; a line without one
// is skipped.
Ref<IFile> TPascalCreator::FormatTemplateFile(std::string_view templateFileName) const {
    TStrings properties;
    AddProperties(properties);
    const auto filter = CreateExpertFilter();
    for (std::string_view line : properties)
        if (const size_t equals = line.find('='); equals != line.npos)
            filter->SetProperty(line.substr(0, equals), line.substr(equals + 1));
    return StringToFile(FFileName, filter->Transform(templateFileName));
}

Ref<IFile> TPascalCreator::FormatSourceFile(std::string_view templateFileName,
                                            std::initializer_list<TFormatArg> args) const {
    return FormatFile(FFileName, AdjustLineBreaks(DecodeText(ReadFile(templateFileName)), CRLF), args);
}

// Units

TPascalModuleCreator::TPascalModuleCreator(std::string fileName)
    : TPascalCreator(fileName.empty() ? MakeUniqueModuleName({.Ext = ".pas"}).FileName : std::move(fileName)) {}

// Fills the gaps in order, as each name depends on the one before: the ancestor, then the file,
// then the form. The result is wrapped in TComplete so that the constructor taking finished names
// is chosen.
TPascalFormCreator::TComplete TPascalFormCreator::Completed(TFormNames names) {
    if (names.AncestorName.empty())
        names.AncestorName = names.BaseName;
    // Drops the trailing digits of the ancestor, so a descendant of Form12 is proposed as Form and
    // not as Form12 with another number behind it.
    std::string proposed = names.AncestorName.substr(0, names.AncestorName.find_last_not_of("0123456789") + 1);
    if (names.FileName.empty()) {
        const auto unique = MakeUniqueModuleName({.ModuleName = proposed, .Ext = ".pas", .OtherExts = {names.FormExt}});
        names.FileName = unique.FileName;
        proposed = unique.ModuleName;
    }
    // Main.pas with the ancestor Form gives MainForm, while Unit3.pas says nothing about its
    // content and leaves the proposed name in use.
    if (const std::string unitName = ExtractModuleName(names.FileName); names.FormName.empty())
        names.FormName = unitName.starts_with("Unit") ? proposed : unitName + names.AncestorName;
    return {names};
}

TPascalFormCreator::TPascalFormCreator(TFormNames names) : TPascalFormCreator(Completed(std::move(names))) {}

// The names stand without their leading T here; the T is put in front when the source is
// formatted.
TPascalFormCreator::TPascalFormCreator(TComplete names)
    : TPascalModuleCreator(names.FileName), FFormName(names.FormName), FAncestorName(names.AncestorName) {
    pellam::ValidateIdent(FFormName);
    pellam::ValidateIdent(FAncestorName);
}

// The base is built first, from a copy of the names, so the ancestor unit is still there to be
// moved afterwards. FFrame asks GetAncestorName() rather than the argument, because the base has
// by then filled in an ancestor that was left empty.
TPascalFormUnitCreator::TPascalFormUnitCreator(TFormNames names)
    : TPascalFormCreator([&] {
          names.FormExt = FormExt;
          return names;
      }()),
      FAncestorUnit(std::move(names.AncestorUnit)),
      FFrame(IsFrameAncestor(GetAncestorName()) || SameText(names.AncestorDesignClass, "TFrame")) {}

// For a form MainForm descending from Form the template receives the class TMainForm, the ancestor
// TForm and the plain name MainForm.
Ref<IFile> TPascalFormUnitCreator::GetSource() {
    return FormatSource(TSourceIndex::FormUnit,
                        {FModuleName, "T" + GetFormName(), "T" + GetAncestorName(), GetFormName()});
}

std::vector<Ref<IFile>> TPascalFormUnitCreator::GetAdditionalFiles() {
    // A designer makes the form, and writes its file: a text beside it would tell the compiler something else. Which
    // forms a designer makes is known before it loads, so asking loads nothing.
    const std::string extension = std::string(FormExt).substr(1);
    if (std::ranges::any_of(DesignerExtensions(), [&](const std::string& each) { return SameText(each, extension); }))
        return {};
    // An ancestor unit decides before the frame test does: a frame that descends from a frame of
    // another unit gets the template for inherited forms.
    const auto form = SourceTemplate(!FAncestorUnit.empty() ? TSourceIndex::InheritedForm
                                     : IsFrame()            ? TSourceIndex::Frame
                                                            : TSourceIndex::Form);
    return {FormatFile(ChangeFileExt(FFileName, FormExt), AdjustLineBreaks(form, CRLF),
                       {GetFormName(), "T" + GetFormName()})};
}

Ref<IOTAFile> TPascalFormUnitCreator::NewFormFile(std::string_view form, std::string_view) {
    const auto pattern = SourceTemplate(!FAncestorUnit.empty() ? TSourceIndex::InheritedForm
                                        : IsFrame()            ? TSourceIndex::Frame
                                                               : TSourceIndex::Form);
    // The caller may name the form differently from the creator; the creator's own name is used
    // only when none is given.
    const std::string name(form.empty() ? GetFormName() : form);
    return New<TSourceFile>(FormatArgs(AdjustLineBreaks(pattern, CRLF), {name, "T" + name}));
}

// The new unit has to use the unit that declares its ancestor, or the ancestor's class would be
// unknown to it.
TStrings TPascalFormUnitCreator::GetUnits() {
    return FAncestorUnit.empty() ? TStrings{} : TStrings{FAncestorUnit};
}

bool IsFrameAncestor(std::string_view ancestor) {
    if (SameText(ancestor, "Frame"))
        return true;
    // A plain form or data module is no frame, which is known without loading the form designer.
    if (SameText(ancestor, "Form") || SameText(ancestor, "DataModule"))
        return false;
    // A frame of the project or of a package is a frame too.
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    // Ancestors come without the T, so Frame2 is looked up as TFrame2. A class that is not found,
    // or a missing class library, counts as no frame.
    const TClassDescription* found = classes ? classes->FindClass(Concat({"T", ancestor})) : nullptr;
    return found && found->InheritsFrom("TFrame");
}

TDocModule* NewFormUnit(TDocModule* project, std::string_view ancestor, TFormCreation creation) {
    return NewFormUnit(project, TFormNames{.AncestorName = std::string(ancestor)}, creation);
}

TDocModule* NewFormUnit(TDocModule* project, TFormNames names, TFormCreation creation) {
    const auto creator = New<TPascalFormUnitCreator>(std::move(names));
    TDocModule* module = NewModule<TSourceModule>(creator, project);
    // Without a project the module is returned with no project entry and no owner added here.
    if (!project)
        return module;
    // A frame is not created at start-up even under TFormCreation::Always; for a form, anything
    // but Always leaves it to the user's option.
    const bool frame = creator->IsFrame();
    if (const auto target = Supports<IProject>(project))
        target->AddModule({.FileName = module->GetFileName(),
                           .ModuleName = creator->GetModuleName(),
                           .FormName = creator->GetFormName(),
                           .DesignClass = frame ? "TFrame" : "",
                           .CreateForm = !frame && (creation == TFormCreation::Always ||
                                                    EnvironmentOptions().AutoCreateForms.Value())});
    // This also happens for a project that does not support IProject, which then owns the module
    // without having an entry for it.
    module->AddOwner(project);
    return module;
}

TPascalComponentSourceCreator::TPascalComponentSourceCreator(std::string fileName, std::string className,
                                                             std::string parentClassName, std::string_view pageName)
    : TPascalModuleCreator(std::move(fileName)),
      FClassName(std::move(className)),
      FParentClassName(std::move(parentClassName)),
      FPageName(InsideLiteral(pageName)) {
    // Both are full class names, T included, unlike the names the form creators take.
    pellam::ValidateIdent(FClassName);
    pellam::ValidateIdent(FParentClassName);
}

// Finds the unit of the ancestor through the design library. An ancestor that the library does not
// know, or knows without a unit, adds none.
TStrings TPascalComponentSourceCreator::GetUnits() {
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    const TClassDescription* ancestor = classes ? classes->FindClass(FParentClassName) : nullptr;
    return ancestor && !ancestor->UnitName.empty() ? TStrings{ancestor->UnitName} : TStrings{};
}

Ref<IFile> TPascalComponentSourceCreator::GetSource() {
    return FormatSource(TSourceIndex::Component, {FModuleName, FClassName, FParentClassName, FPageName});
}

TPascalThreadModuleCreator::TPascalThreadModuleCreator(std::string fileName, std::string className,
                                                       std::string_view threadName)
    : TPascalModuleCreator(std::move(fileName)),
      FClassName(std::move(className)),
      FThreadName(InsideLiteral(threadName)) {
    pellam::ValidateIdent(FClassName);
}

// An empty thread name selects the template without naming; the arguments are the same either way.
Ref<IFile> TPascalThreadModuleCreator::GetSource() {
    return FormatSource(FThreadName.empty() ? TSourceIndex::ThreadModule : TSourceIndex::NamedThreadModule,
                        {FModuleName, FClassName, FThreadName});
}

// Projects

TPascalProjectCreator::TPascalProjectCreator(std::string fileName)
    : TPascalCreator(fileName.empty() ? UniqueProjectFileName("Project%d.spr") : std::move(fileName)) {}

// The default icon goes in only where MAINICON is missing, so an icon loaded from an existing file
// is kept.
std::shared_ptr<TResFile> TPascalProjectCreator::GetResFile(std::string_view fileName, bool loadExisting) {
    auto file = NewResFile(fileName, loadExisting);
    if (const TResId mainIcon("MAINICON"); !file->Find(IconGroupResType, mainIcon))
        file->AddIco(mainIcon, DefaultProjectIcon());
    return file;
}

TStrings TPascalProjectCreator::GetSupportedPlatforms() {
    return PlatformManager().AvailablePlatforms(sSarvikPersonality);
}

// Unlike a project's resource file, this one is not given a default icon.
std::shared_ptr<TResFile> TPascalLibraryCreator::GetResFile(std::string_view fileName, bool loadExisting) {
    return NewResFile(fileName, loadExisting);
}

TPascalPackageCreator::TPascalPackageCreator(std::string fileName)
    : TPascalLibraryCreator(fileName.empty() ? UniqueProjectFileName("Project%d.spk") : std::move(fileName)) {}

// Goes by the creator's actual type, so creators derived from TPascalApplicationCreator count as
// well.
bool MakesForm(const Ref<IProjectCreator>& creator) {
    return dynamic_cast<const TPascalApplicationCreator*>(creator.Get()) != nullptr;
}

// The empty names let the creator fill in its default ancestor, file and form name. A project that
// is not a TDocModule gets no form.
void TPascalApplicationCreator::CreateDefaultModule(TObject* project) {
    if (auto* module = dynamic_cast<TDocModule*>(project))
        // Without its main form the program would have no window.
        NewFormUnit(module, TFormNames{}, TFormCreation::Always)->Show();
}

// The package is searched for rtl first, so one that already uses it does not get a second entry.
void TPascalPackageCreator::CreateDefaultModule(TObject* project) {
    if (const auto package = Supports<IProject>(project);
        package && !package->FindUsesEntry("rtl", TUsesNameType::Unit))
        package->AddModule({.FileName = "rtl.scp", .ModuleName = "rtl"});
}

// The option goes on the base configuration; a project without configurations is left as it is.
void TPascalPackageCreator::SetInitialOptions(Ref<IOTAProject> project) {
    if (const auto configurations = ConfigurationsOf(Supports<ICustomProject>(project)))
        configurations->GetBaseConfiguration()->SetValue("Ormic_HalveryOutput", "All");
}

}  // namespace pellam
